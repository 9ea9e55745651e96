// The settings panel: the game's version, where its data lives, and the sound (on or off and
// the master volume, kept in the preferences store); the privacy policy can be read again from
// here. Back returns to the main menu; the save data is never touched here.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace kal {

class GooglePlayGamesPanel : public Component {
    KAL_COMPONENT(GooglePlayGamesPanel)
    TemplateRef menuPanel, privacyPanel;

    // Preference keys and defaults.
    static constexpr const char* kSoundKey = "soundOn";        // 1 on, 0 off
    static constexpr const char* kVolumeKey = "masterVolume";  // 0..1
    static constexpr float kDefaultVolume = 0.8f;

    void Awake() override;
    void LateUpdate() override;

    void Menu();
    // The privacy panel's full text in place of this panel, to be read again; it comes back here.
    void Privacy();
    void ToggleSound();
    void VolumeDown();
    void VolumeUp();

    // The master volume that the preferences ask for (0 while the sound is off), applied to the
    // audio module when there is one. The boot sequence calls it once at start.
    static float PreferredVolume();
    static void ApplySoundPreferences();

    static void Describe(TypeBuilder<GooglePlayGamesPanel>& t);

private:
    void Refresh();
};

}  // namespace kal
