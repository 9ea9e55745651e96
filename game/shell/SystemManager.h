// The game-scene manager on the root object "SystemManager" of the scene "System".
//
// Starts disabled; the world loader or the welcome panel enables it when the world is ready.
// From then on it shows the touch controls, opens the profile (pause) panel on button 2 and runs
// a level-of-detail pass once per second: motorbikes beyond 30 units lose their small model
// parts (cars are left whole), "LOD" scenery shows within the distance its name carries. Panels of the game are created
// below its object.
#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace kal {

class InputManager;

class SystemManager : public Component {
    KAL_COMPONENT(SystemManager)
    Ref<InputManager> inputManager;           // of the scene object "InputManager"
    Ref<GameObject> player;                   // the object tagged "Player", looked up once
    TemplateRef profilePanel;                 // "ProfilePanel"; the scene data's one when unset
    std::vector<Ref<GameObject>> lodObjects;  // tagged "LOD" and active at the first enabling

    void OnEnable() override;
    void Update() override;

    void ShowUIButtons();
    void EnableProfilePanel();
    void LevelOfDetail();

    // The distance below which a "LOD" object shows: the number after the one "_" of its name;
    // 100 for a name with no "_", with two or more, or whose second part is not a whole number.
    static float LodThreshold(const std::string& name);

    static void Describe(TypeBuilder<SystemManager>& t);

private:
    bool firstEnable_ = true;
};

}  // namespace kal
