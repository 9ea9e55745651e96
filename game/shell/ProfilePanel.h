// The profile panel: the player's money, the value of the owned vehicles and their sum (the
// patrimony). In the game it is the pause screen: game time stops (time scale 0) and the player
// or ridden vehicle has no control until Continue; Quit leaves for the main menu. Opened from
// the main menu it only shows the figures and leads back with Menu.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "game/save/Data.h"

namespace kal {

class InputManager;
class Player;
class SystemManager;

class ProfilePanel : public Component {
    KAL_COMPONENT(ProfilePanel)
    Ref<SystemManager> systemManager;  // on the parent object
    Ref<InputManager> inputManager;
    Ref<Player> player;                   // preset on the template, otherwise looked up when the panel opens
    Ref<GameObject> deliveryAdressPanel;  // "DeliveryPanel/DeliveryAdress" below "SystemManager"
    Ref<Text> moneyText, vehiclesText, patrimonyText;
    TemplateRef menuPanel;
    float dontExitImediatly = 0;  // real seconds since opening, counted up to 1
    bool invokeContinue = false;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;

    void Continue();
    void InvokeContinue();
    void Quit();
    void Menu();

    // Index of the last record of `list` named like `record`, or -1.
    static int GetIndex(const MotorbikeData& record, const std::vector<MotorbikeData>& list);
    // Money, vehicle value and patrimony of a save record.
    struct Figures {
        long long money = 0, vehicles = 0, patrimony = 0;
    };
    static Figures Compute(const Data& data);

    static void Describe(TypeBuilder<ProfilePanel>& t);

private:
    void FindPlayer();
    void SetControl(bool control);
    bool gameVariant_ = false;  // a player was found when the panel opened
};

}  // namespace kal
