// The world loader: builds the playable world in fourteen stages behind a progress bar after
// Play, then starts the game-scene manager, or shows the welcome panel first.
//
// Each step creates its object from its template at the top level of the scene (unless an
// object of that name already exists) and names the last thing loaded on the label. A step
// whose template is not in the scene data only changes that line.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace kal {

struct LocalTime;

class LoadPanel : public Component {
    KAL_COMPONENT(LoadPanel)
    Ref<Text> text;      // "Panel/Title"
    Ref<Slider> slider;  // "Panel/Slider"
    std::vector<std::string> functions;
    int functionCount = 0;
    float progress = 0;
    float loadSpeed = 1.5f;
    std::string percent;  // "(" + whole percentage + "%)"
    std::string info;     // the last step run
    // Each left unset takes the scene data's template of the name its step looks for.
    TemplateRef player, garage, shopVehicle, shopVehicle1, shopVehicle2, shopVehicle3, shopVehicle4, shopVehicle5,
        mt001Delivery, motorbike2Delivery, car1Delivery, outdoor, tv, christmas, wellcomePanel;

    void Awake() override;
    void Start() override;
    void Update() override;

    void Function1();
    void Function2();
    void Function3();
    void Function4();
    void Function5();
    void Function6();
    void Function7();
    void Function8();
    void Function9();
    void Function10();
    void Function11();
    void Function12();
    void Function13();
    void Function14();
    void Done();

    // The Christmas season: 16 November to 31 December.
    static bool IsChristmasSeason(const LocalTime& date);
    // "Carregando... (42%)\n\n<info>" for a bar value; the percentage is cut, not rounded.
    static std::string LoadingText(float barValue, const std::string& info);
    static std::string Percent(float barValue);

    static void Describe(TypeBuilder<LoadPanel>& t);

private:
    void Place(const TemplateRef& field, const std::string& name, const Vec3& position, const Vec3& euler,
               const std::string& line);
};

}  // namespace kal
