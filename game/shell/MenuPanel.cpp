/*
 * Acts as a switchboard: a button call either replaces this object with another panel through
 * OpenInstead, opens a web page, or quits the world. Awake colours both button sets, and OnEnable
 * then lets ChooseButtons switch on the one that fits Database::data.setup, the flag
 * PrivacyPanel::Agree sets. The panel keeps no state of its own beyond its template fields.
 */
#include "game/shell/MenuPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"
#include "game/shell/Panels.h"

namespace kal {

// The strings are the names reflection knows these members by, so renaming a C++ member does not
// rename them.
void MenuPanel::Describe(TypeBuilder<MenuPanel>& t) {
    t.Field("privacyPanel", &MenuPanel::privacyPanel)
        .Field("loadPanel", &MenuPanel::loadPanel)
        .Field("profilePanel", &MenuPanel::profilePanel)
        .Field("settingsPanel", &MenuPanel::settingsPanel)
        .Method("Play", &MenuPanel::Play)
        .Method("Privacy", &MenuPanel::Privacy)
        .Method("Profile", &MenuPanel::Profile)
        .Method("Settings", &MenuPanel::Settings)
        .Method("Quit", &MenuPanel::Quit)
        .Method("Brivantelo", &MenuPanel::Brivantelo)
        .Method("Instagram", &MenuPanel::Instagram)
        .Method("Facebook", &MenuPanel::Facebook)
        .Method("Youtube", &MenuPanel::Youtube)
        .Method("Twitter", &MenuPanel::Twitter)
        .Method("Tiktok", &MenuPanel::Tiktok)
        .Method("ChooseButtons", &MenuPanel::ChooseButtons);
}

void MenuPanel::Awake() {
    const Color c1 = Constants::C1(), c2 = Constants::C2();
    for (const char* path : {"Panel", "Panel/Slider/Fill Area/Fill", "Panel/Social"})
        panels::Colour(*transform, path, c1);
    // Buttons1 and Buttons2 are both coloured here, whichever is shown later, so ChooseButtons
    // only has to switch objects on.
    for (const char* path :
         {"Panel/Panel", "Panel/Slider/Background", "Panel/Buttons/Buttons1/Quit", "Panel/Buttons/Buttons1/Settings",
          "Panel/Buttons/Buttons1/Profile", "Panel/Buttons/Buttons1/Play", "Panel/Buttons/Buttons2/Quit",
          "Panel/Buttons/Buttons2/Play"})
        panels::Colour(*transform, path, c2);
}

void MenuPanel::OnEnable() { ChooseButtons(); }

// Done after the frame's Update calls, so a lock set during one of them does not last while the
// menu is open.
void MenuPanel::LateUpdate() { panels::FreeCursor(); }

void MenuPanel::ChooseButtons() {
    if (!GameObject::Find("Database")) return;
    if (Database::data.setup) {
        panels::SetActive(*transform, "Panel/Buttons/Buttons1", true);
        panels::SetActive(*transform, "Panel/Social", true);
    } else {
        panels::SetActive(*transform, "Panel/Buttons/Buttons2", true);
    }
}

// The name serves twice: as the object to look for before creating, and as the template to fall
// back on when the field is unset. The new panel goes below the topmost object of this hierarchy,
// not below the menu, so it is not removed along with it.
void MenuPanel::OpenInstead(const TemplateRef& field, const std::string& name) {
    panels::CreateUnlessExists(name, panels::Resolve(field, name), transform->Root());
    Destroy(gameObject);
}

void MenuPanel::Play() { OpenInstead(loadPanel, "LoadPanel"); }
void MenuPanel::Privacy() { OpenInstead(privacyPanel, "PrivacyPanel"); }
void MenuPanel::Profile() { OpenInstead(profilePanel, "ProfilePanel"); }
// The settings panel goes by the name GooglePlayGamesPanel, and PrivacyPanel::Menu uses the same
// string to return to it.
void MenuPanel::Settings() { OpenInstead(settingsPanel, "GooglePlayGamesPanel"); }
void MenuPanel::Quit() { gameObject->world->Quit(); }
void MenuPanel::Brivantelo() { panels::OpenPage("brivantelo"); }
void MenuPanel::Instagram() { panels::OpenPage("instagram"); }
void MenuPanel::Facebook() { panels::OpenPage("facebook"); }
void MenuPanel::Youtube() { panels::OpenPage("youtube"); }
void MenuPanel::Twitter() { panels::OpenPage("twitter"); }
void MenuPanel::Tiktok() { panels::OpenPage("tiktok"); }

}  // namespace kal
