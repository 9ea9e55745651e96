// The game's own full-screen video advert: a short animated promotion of the game's vehicles,
// shown by the house advert service (engine/platform/Adverts.h) from the template "HouseAdvert".
//
// It plays on real time with the game paused, shows a countdown with a bar of the part watched
// and a close control, and tells
// the service how it ended: Finished when watched to the end, Skipped when closed early (the
// close control or button 1), Failed when it is removed before either.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/platform/Adverts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace kal {

class InputManager;

class HouseAdvertPanel : public Component {
    KAL_COMPONENT(HouseAdvertPanel)
    float duration = 15;  // seconds of real time
    float elapsed = 0;
    Ref<Text> countdown;                // "Recompensa em 12 s"
    Ref<Slider> progress;               // the share watched, 0 to 1
    Ref<Text> caption;                  // the line of the current slide
    Ref<RectTransform> vehicle;         // the vehicle that rides across
    Ref<RectTransform> laneMarks;       // the road's dashes, scrolled to show speed
    Ref<GameObject> testBadge;          // shown when the service runs in test mode
    std::vector<std::string> captions;  // one per slide, shown in turn over the duration

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    void Close();

    // Lets the house advert service show this panel's template; the "Ads" service calls it.
    static void InstallPresenter();
    static void RemovePresenter();

    static void Describe(TypeBuilder<HouseAdvertPanel>& t);

private:
    void End(AdvertResult result, bool destroy);
    void Animate();
    Ref<InputManager> input_;
    float previousTimeScale_ = 1;
    bool ended_ = false;
};

}  // namespace kal
