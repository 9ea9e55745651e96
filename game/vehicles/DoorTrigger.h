// The trigger volume of a door. Its child "Collider" is the door leaf, hinged at its own origin
// and turning about its own Y axis. The player walking in makes the leaf swing open away from
// them (front side: +135 degrees, back side: -135), keeping the side of a leaf still standing
// open; walking out makes it close. The motion itself is a Door added on demand.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class Door;

class DoorTrigger : public Component {
    KAL_COMPONENT(DoorTrigger)
public:
    static constexpr const char* kLeaf = "Collider";

    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    // The side a player at `playerPosition` opens the door to: 0 for +135 degrees, 1 for -135.
    int SideFor(const Vec3& playerPosition) const;

    static void Describe(TypeBuilder<DoorTrigger>&) {}

private:
    Door* TakeDoor();
};

}  // namespace kal
