/*
 * Plays the house advert and reports its result. The presenter functions let the advert service
 * ask whether the template exists and create the panel from it; from then on Update drives the
 * panel by unscaled time. Running out, closing early and being removed all pass through End, which
 * restores the time scale and reports one result.
 */
#include "game/shell/HouseAdvertPanel.h"

#include <algorithm>

#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Adverts.h"
#include "game/input/InputManager.h"
#include "game/shell/Panels.h"

namespace kal {

namespace {
const char* const kTemplate = "HouseAdvert";
}

void HouseAdvertPanel::Describe(TypeBuilder<HouseAdvertPanel>& t) {
    t.Field("duration", &HouseAdvertPanel::duration)
        .Field("elapsed", &HouseAdvertPanel::elapsed)
        .Field("countdown", &HouseAdvertPanel::countdown)
        .Field("progress", &HouseAdvertPanel::progress)
        .Field("caption", &HouseAdvertPanel::caption)
        .Field("vehicle", &HouseAdvertPanel::vehicle)
        .Field("laneMarks", &HouseAdvertPanel::laneMarks)
        .Field("testBadge", &HouseAdvertPanel::testBadge)
        .Field("captions", &HouseAdvertPanel::captions)
        .Method("Close", &HouseAdvertPanel::Close);
}

void HouseAdvertPanel::InstallPresenter() {
    HouseAdverts::Presenter p;
    p.hasAdvert = [](const std::string&) {
        World* w = World::Current();
        return w && w->GetAssets() && w->GetAssets()->FindTemplate(kTemplate) != nullptr;
    };
    // Begin succeeds only if the created object carries this component, since that is what later
    // calls Complete.
    p.begin = [](const std::string&) {
        World* w = World::Current();
        const Template* t = w && w->GetAssets() ? w->GetAssets()->FindTemplate(kTemplate) : nullptr;
        GameObject* go = panels::Create(t, nullptr);
        return go && go->GetComponent<HouseAdvertPanel>();
    };
    Adverts::House().SetPresenter(std::move(p));
}

void HouseAdvertPanel::RemovePresenter() { Adverts::House().SetPresenter({}); }

void HouseAdvertPanel::Awake() {
    // Saved before the pause is set, or End would restore zero and leave the game frozen.
    previousTimeScale_ = Time::timeScale;
    Time::timeScale = 0;
    if (GameObject* im = GameObject::Find("InputManager")) input_ = im->GetComponent<InputManager>();
    if (GameObject* badge = testBadge.Get()) badge->SetActive(Adverts::Current().TestMode());
    Animate();
}

void HouseAdvertPanel::Update() {
    if (ended_) return;
    // The scaled delta would be zero here, because Awake stopped the time scale.
    elapsed += Time::unscaledDeltaTime;
    // Tested before the button, so a press in the frame where the time runs out still counts as
    // Finished.
    if (elapsed >= duration) {
        End(AdvertResult::Finished, true);
        return;
    }
    if (InputManager* input = input_.Get(); input && input->button1Down) {
        Close();
        return;
    }
    Animate();
}

void HouseAdvertPanel::LateUpdate() { panels::FreeCursor(); }

void HouseAdvertPanel::Close() { End(elapsed >= duration ? AdvertResult::Finished : AdvertResult::Skipped, true); }

// After a normal ending this also runs, but ended_ is already set and End returns at once.
void HouseAdvertPanel::OnDestroy() {
    // Removed before it ended (the scene changed under it): the advert was not seen.
    End(AdvertResult::Failed, false);
}

void HouseAdvertPanel::End(AdvertResult result, bool destroy) {
    if (ended_) return;
    // Set before Destroy and Complete, so that a nested call cannot report a second result.
    ended_ = true;
    Time::timeScale = previousTimeScale_;
    if (destroy) {
        Destroy(gameObject);
        panels::RestoreCursor();
    }
    Adverts::House().Complete(result);
}

void HouseAdvertPanel::Animate() {
    // Rounded up: at 14.2 of 15 seconds it shows 1, and 0 appears only when no time is left.
    const int left = static_cast<int>(std::ceil(std::max(0.0f, duration - elapsed)));
    if (Text* t = countdown.Get()) t->text = "Recompensa em " + std::to_string(left) + " s";
    if (Slider* bar = progress.Get()) bar->value = duration > 0 ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    if (Text* t = caption.Get(); t && !captions.empty()) {
        // With 15 seconds and three captions a slide lasts 5, so at 7 seconds index 1 shows. The
        // min keeps the index on the last caption at the very end.
        const float slide = duration / static_cast<float>(captions.size());
        const size_t i = std::min(captions.size() - 1, static_cast<size_t>(elapsed / slide));
        t->text = captions[i];
    }
    // The vehicle rides in from the left during the first two seconds, then bobs on its springs.
    if (RectTransform* v = vehicle.Get()) {
        // The ride slows towards its end: after 1 second, in is 0.5 and x is -105, three quarters
        // of the way; from 2 seconds on x stays 0.
        const float in = std::min(1.0f, elapsed / 2.0f);
        const float x = -420 + 420 * (1 - (1 - in) * (1 - in));
        v->anchoredPosition = {x, std::sin(elapsed * 9.0f) * 1.5f};
    }
    if (RectTransform* lanes = laneMarks.Get()) lanes->anchoredPosition.x = -std::fmod(elapsed * 240.0f, 80.0f);
}

}  // namespace kal
