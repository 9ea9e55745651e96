/*
 * Makes the shell's component types known to the engine in a single call and then installs the
 * interface sounds. A new shell component needs both its include and its own line in
 * RegisterShellComponents.
 */
#include "game/shell/ShellComponents.h"

#include "game/save/Database.h"
#include "game/shell/Ads.h"
#include "game/shell/GameHud.h"
#include "game/shell/GooglePlayGamesPanel.h"
#include "game/shell/HouseAdvertPanel.h"
#include "game/shell/Initializer.h"
#include "game/shell/InterfaceSounds.h"
#include "game/shell/LoadPanel.h"
#include "game/shell/MenuPanel.h"
#include "game/shell/PrivacyPanel.h"
#include "game/shell/ProfilePanel.h"
#include "game/shell/SaveNotice.h"
#include "game/shell/SystemManager.h"
#include "game/shell/WellcomePanel.h"

namespace kal {

void RegisterShellComponents() {
    RegisterComponent<Initializer>();
    RegisterComponent<LoadPanel>();
    RegisterComponent<SystemManager>();
    RegisterComponent<MenuPanel>();
    RegisterComponent<PrivacyPanel>();
    // The panel that MenuPanel::Settings opens, and the one PrivacyPanel::Menu returns to after
    // Review.
    RegisterComponent<GooglePlayGamesPanel>();
    RegisterComponent<ProfilePanel>();
    RegisterComponent<WellcomePanel>();
    RegisterComponent<HouseAdvertPanel>();
    RegisterComponent<GameHud>();
    RegisterComponent<SaveNotice>();
    // The advert wrapper is a world feature, but the boot sequence creates its service.
    RegisterComponent<Ads>();
    // Not a component registration: the sounds are set up by a plain function call.
    InstallInterfaceSounds();
}

}  // namespace kal
