// A door leaf in motion: added to the door object by DoorTrigger, it swings the child "Collider"
// open (at 2 per second of rotation blend) or closed (at 1 per second) and removes itself when
// the leaf reaches its end position.
//
// Until the player has once opened a door with the enter button (the saved `doorButton`), a door
// waits for button 8 before it moves; that first press is remembered only while the touch
// controls are present. The leaf sounds from where it hangs: "DoorOpen" as it starts to open,
// "DoorClose" when it shuts.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class InputManager;

class Door : public Component {
    KAL_COMPONENT(Door)
public:
    static constexpr float kOpenYaw = 135;

    Ref<InputManager> inputManager;
    Ref<GameObject> doorColldier;
    bool open = false;
    // 0: opens to a yaw of +135 degrees; 1: to -135.
    int side = 0;
    bool start = false;

    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<Door>& t);

private:
    void Finish(const Vec3& euler);
    void Sound(const char* clip);
    bool finished_ = false;
    bool openSounded_ = false;  // the latch and hinge once per opening
    bool moved_ = false;        // a leaf that was never open makes no closing thud
};

}  // namespace kal
