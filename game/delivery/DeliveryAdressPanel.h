// The address card "DeliveryAdress" of the delivery panel: while a tour is ridden it shows, once
// per frame, one of four cases from the tour of the panel's `delivery`:
//   1. no jobs: "Sem entregas!" (once per showing: the vehicle control cut, touch buttons 1, 2
//      and 9 hidden);
//   2. waiting at the address: "Concluindo entrega..." and the bar filling while the vehicle
//      stands;
//   3. a job just completed: "Entrega concluida!";
//   4. driving to the current job: the address line, the counter "(done/all)", the time left.
// While driving it also guides the rider: an arrow and a needle on the dial point at the
// address relative to the vehicle's heading, the distance left shows in metres, a marker stands
// over the address in the world (`marker`, created below the scene root while shown), and
// within 5 units a prompt names the key that hands the delivery over ("Shift: entregar").
//
// Children (paths from the card): "Panel/Panel (1)/Text" address, "Panel/Panel/Panel/Panel/Text"
// counter, "Panel/Panel/Panel/Panel (1)/Text (1)" time, "Panel/Panel/Slider" bar,
// "Panel/Guide" with "Dial/Arrow", "Dial/Needle" and "Distance", and "Prompt" with "Text".
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace kal {

class DeliveryPanel;
class RectTransform;
class Slider;

class DeliveryAdressPanel : public Component {
    KAL_COMPONENT(DeliveryAdressPanel)
public:
    static constexpr float kDialRadius = 15;  // reference units from the dial's centre to the needle

    Ref<DeliveryPanel> deliveryPanel;
    Ref<Text> adressText;
    Ref<Text> currentDeliveryText;
    Ref<Text> deliveryTimeText;
    Ref<Slider> slider;
    bool withoutDeliveryToggle = false;

    // Guidance.
    TemplateRef marker;  // "DeliveryMarker"
    Ref<GameObject> markerObject;
    Ref<GameObject> guide;
    Ref<Text> arrowText;
    Ref<RectTransform> needle;
    Ref<Text> distanceText;
    Ref<GameObject> prompt;
    Ref<Text> promptText;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Describe(TypeBuilder<DeliveryAdressPanel>& t);

private:
    void NoJobs();
    void Status(const char* text, float bar);
    void Driving();
    void Guide(bool shown);
    void Prompt(const std::string& text);
    void Marker(bool shown, const Vec3& at);
    void SetAdress(const std::string& text, TextAnchor alignment);
};

}  // namespace kal
