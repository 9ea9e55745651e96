// The small heads-up display over the game view for keyboard and controller players: the
// object "GameHud" below "SystemManager", made by the game-scene manager when play starts.
//
// On foot it names the control of what can be used right now ("F: pegar a moto", "F: abrir a
// porta", "F: ver o anúncio") in a pill at the bottom of the screen; while riding it shows the
// vehicle's speed in km/h (a scene unit is a metre) at the bottom right. Touch players see
// neither: the on-screen buttons are their prompts. Nothing shows while a panel takes the screen
// or the game is paused, and while riding the delivery card keeps its own prompts, so there is
// never more than one prompt.
//
// Texts are rewritten only when what they say changes; the lists of stands, televisions and
// doors are looked up again twice a second, the rest is a few field reads per frame.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace kal {

class GarageVehicle;
class InputManager;
class ShopVehicle;
class Text;
class Tv;

class GameHud : public Component {
    KAL_COMPONENT(GameHud)
public:
    static constexpr const char* kPrompt = "Prompt";
    static constexpr const char* kPromptText = "Prompt/Text";
    static constexpr const char* kSpeedometer = "Speedometer";
    static constexpr const char* kSpeedText = "Speedometer/Value";

    Ref<InputManager> inputManager;

    void Start() override;
    void LateUpdate() override;
    // Looks up the stands again (they come and go with the loader and the garage).
    void FindStands();

    // What the prompt says for the current state; empty when there is nothing to use. With
    // `key` the name of the enter button for the active source.
    std::string PromptFor(const std::string& key) const;
    // The speed text for a forward velocity in units (metres) per second: "42 km/h".
    static std::string SpeedText(float metresPerSecond);

    static void Describe(TypeBuilder<GameHud>& t);

private:
    void ShowPrompt(const std::string& text);
    void ShowSpeed(const std::string& text);
    bool ScreenTaken() const;

    Ref<GameObject> prompt_;
    Ref<Text> promptText_;
    Ref<GameObject> speedometer_;
    Ref<Text> speedText_;
    std::vector<Ref<GarageVehicle>> garageStands_;
    std::vector<Ref<ShopVehicle>> shopStands_;
    std::vector<Ref<Tv>> televisions_;
    std::vector<Ref<GameObject>> doors_;  // the doors' trigger objects
    std::string promptShown_, speedShown_;
};

}  // namespace kal
