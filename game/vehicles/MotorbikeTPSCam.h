// The chase camera of a motorbike, on the main camera's object while the chase view is chosen.
//
// Each physics step it aims for a point 3 units behind and 1.5 above the bike, looking at the
// bike; when something stands between the rider's head and that point it pulls in to the
// obstacle (a little in front of its surface, so the view does not show through) and looks
// toward the rider's head instead. Free again, it slides back out over about a second.
//
// Set `motorcycle` (the bike's object) right after adding the component (Motorbike::ThirdPerson
// does). The ray ignores the bike's own colliders and trigger volumes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class MotorbikeTPSCam : public Component {
    KAL_COMPONENT(MotorbikeTPSCam)
public:
    // How far in front of an obstacle's surface the camera stops, in units.
    static constexpr float kWallGap = 0.2f;

    Ref<GameObject> motorcycle;
    float lerpMidlePosition = 0;  // 0 at the rider's head .. 1 fully pulled back
    Vec3 midlePosition{0, 0, 0};

    void Start() override;
    void FixedUpdate() override;

    static void Describe(TypeBuilder<MotorbikeTPSCam>& t);
};

}  // namespace kal
