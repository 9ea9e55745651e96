// The main menu. Before the privacy terms are accepted it offers Play (which leads to the
// privacy panel) and Quit; afterwards Play, Profile, Settings, Quit and the social links.
//
// The menu, privacy, settings and profile panels replace one another below "SystemManager":
// each opens the next one unless an object of that name exists, and removes itself.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class MenuPanel : public Component {
    KAL_COMPONENT(MenuPanel)
    TemplateRef privacyPanel, loadPanel, profilePanel, settingsPanel;

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

    void Play();
    void Privacy();
    void Profile();
    void Settings();
    void Quit();
    void Brivantelo();
    void Instagram();
    void Facebook();
    void Youtube();
    void Twitter();
    void Tiktok();

    // Shows the button set that fits the save data; nothing while no "Database" exists yet
    // (the menu of the boot screen). The groups start hidden: this only shows.
    void ChooseButtons();

    static void Describe(TypeBuilder<MenuPanel>& t);

private:
    void OpenInstead(const TemplateRef& field, const std::string& name);
};

}  // namespace kal
