/*
 * Edits the sound settings held in the preferences store. Each change takes the same path: write
 * the preference, call ApplySoundPreferences to pass it to the audio module, then Refresh to
 * redraw the panel from the store. The on/off flag and the volume have separate keys, so switching
 * the sound off keeps the chosen volume.
 */
#include "game/shell/GooglePlayGamesPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioModule.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Slider.h"
#include "game/save/Constants.h"
#include "game/shell/Panels.h"
#include "game/shell/PrivacyPanel.h"

namespace kal {

namespace {
constexpr float kVolumeStep = 0.1f;
const char* const kVolumeSlider = "Panel/Panel/Volume/Slider";

// A missing key counts as sound on.
bool SoundOn() { return Preferences::Current().GetInt(GooglePlayGamesPanel::kSoundKey, 1) != 0; }
// A stored value outside 0 to 1 is clamped on reading, so the callers can rely on the range.
float Volume() {
    return std::clamp(
        Preferences::Current().GetFloat(GooglePlayGamesPanel::kVolumeKey, GooglePlayGamesPanel::kDefaultVolume), 0.0f,
        1.0f);
}
// The value is clamped, then rounded to two decimals: a slider position of 0.337 is stored as
// 0.34, and a step down from 0.05 ends at 0.
void SetVolume(float v) {
    // Whole tenths, so the steps of the buttons land on round figures.
    Preferences::Current().SetFloat(GooglePlayGamesPanel::kVolumeKey,
                                    std::round(std::clamp(v, 0.0f, 1.0f) * 100) / 100);
}
}  // namespace

void GooglePlayGamesPanel::Describe(TypeBuilder<GooglePlayGamesPanel>& t) {
    t.Field("menuPanel", &GooglePlayGamesPanel::menuPanel)
        .Field("privacyPanel", &GooglePlayGamesPanel::privacyPanel)
        .Method("Menu", &GooglePlayGamesPanel::Menu)
        .Method("Privacy", &GooglePlayGamesPanel::Privacy)
        .Method("ToggleSound", &GooglePlayGamesPanel::ToggleSound)
        .Method("VolumeDown", &GooglePlayGamesPanel::VolumeDown)
        .Method("VolumeUp", &GooglePlayGamesPanel::VolumeUp);
}

float GooglePlayGamesPanel::PreferredVolume() { return SoundOn() ? Volume() : 0.0f; }

void GooglePlayGamesPanel::ApplySoundPreferences() {
    // Without an audio module this does nothing; the preference remains stored for a later call.
    if (AudioModule* audio = AudioModule::Current()) audio->SetMasterVolume(PreferredVolume());
}

void GooglePlayGamesPanel::Awake() {
    panels::Colour(*transform, "Panel", Constants::C1());
    panels::Colour(*transform, "Panel/Panel", Constants::C2());
    panels::Colour(*transform, "Panel/Back", Constants::C2());
    panels::Colour(*transform, "Panel/Policy", Constants::C2());
    panels::SetText(*transform, "Panel/Panel/Version/Value", KAL_GAME_VERSION);
    panels::SetText(*transform, "Panel/Panel/Data/Value", DataDir::Get());
    if (Transform* s = transform->Find(kVolumeSlider))
        if (auto* slider = s->gameObject->GetComponent<Slider>()) {
            slider->value = Volume();
            // The listener holds a Ref instead of a bare this, so a call after the panel is gone
            // returns before it changes anything.
            Ref<GooglePlayGamesPanel> self(this);
            slider->AddListener([self](float v) {
                if (!self) return;
                SetVolume(v);
                ApplySoundPreferences();
                self->Refresh();
            });
        }
    Refresh();
}

void GooglePlayGamesPanel::LateUpdate() { panels::FreeCursor(); }

// The slider is set back to the stored volume, so it shows the rounded value. While the sound is
// off it is locked but still shows the volume that will return.
void GooglePlayGamesPanel::Refresh() {
    const bool on = SoundOn();
    panels::SetText(*transform, "Panel/Panel/Sound/Toggle/Text", on ? "Ligado" : "Desligado");
    panels::SetText(*transform, "Panel/Panel/Volume/Value",
                    std::to_string(static_cast<int>(std::lround(Volume() * 100))) + "%");
    if (Transform* s = transform->Find(kVolumeSlider))
        if (auto* slider = s->gameObject->GetComponent<Slider>()) {
            slider->value = Volume();
            slider->interactable = on;
        }
}

void GooglePlayGamesPanel::Menu() {
    panels::CreateUnlessExists("MenuPanel", panels::Resolve(menuPanel, "MenuPanel"), transform->Root());
    Destroy(gameObject);
}

// Review is called on the new panel before this one is destroyed.
void GooglePlayGamesPanel::Privacy() {
    GameObject* panel =
        panels::CreateUnlessExists("PrivacyPanel", panels::Resolve(privacyPanel, "PrivacyPanel"), transform->Root());
    if (!panel) return;  // no privacy template: stay here rather than leave an empty screen
    if (auto* privacy = panel->GetComponent<PrivacyPanel>()) privacy->Review();
    Destroy(gameObject);
}

// Only the flag is written, so turning the sound on again restores the earlier volume.
void GooglePlayGamesPanel::ToggleSound() {
    Preferences::Current().SetInt(kSoundKey, SoundOn() ? 0 : 1);
    ApplySoundPreferences();
    Refresh();
}

// While the sound is off this still lowers the stored volume, but the master volume stays 0.
void GooglePlayGamesPanel::VolumeDown() {
    SetVolume(Volume() - kVolumeStep);
    ApplySoundPreferences();
    Refresh();
}

void GooglePlayGamesPanel::VolumeUp() {
    SetVolume(Volume() + kVolumeStep);
    ApplySoundPreferences();
    Refresh();
}

}  // namespace kal
