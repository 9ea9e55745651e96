// Starts the program: the main menu in its loading state, the three persistent services behind
// a staged progress bar, the screen resolution, then the game scene "System".
//
// It also sits in the game scene, where every later load only creates the main menu and removes
// the component (the services already exist and the bar does not run again).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Slider.h"

namespace kal {

class Initializer : public Component {
    KAL_COMPONENT(Initializer)
    TemplateRef database;      // "Database"; the scene data's template of that name when unset
    TemplateRef inputManager;  // "InputManager"
    TemplateRef ads;           // "Ads"
    TemplateRef menuPanel;     // "MenuPanel"
    Ref<Slider> slider;        // "MenuPanel/Panel/Slider" of the created menu
    std::vector<std::string> functions;
    int functionCount = 0;
    float progress = 0;
    float loadSpeed = 1.5f;
    // The boot sequence has finished in this run of the program; never cleared while it runs.
    static inline bool initialized = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    void Function1();  // the "Database" service
    void Function2();  // the "InputManager" service
    void Function3();  // the "Ads" service
    void Function5();  // the screen: 640 x 360, full screen
    void Done();       // marks the boot done and loads "System"

    static void Describe(TypeBuilder<Initializer>& t);

private:
    void CreateService(const TemplateRef& field, const std::string& name);
};

}  // namespace kal
