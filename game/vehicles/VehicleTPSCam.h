// The chase camera of the motorbike and the car, on the main camera's object while the chase
// view is chosen. MotorbikeTPSCam and CarTPSCam are this camera under the names each vehicle uses.
//
// Each physics step it aims for a point 3 units behind and 1.5 above the vehicle, looking at the
// vehicle (behind along its heading, level, whatever the vehicle's tilt); when something stands
// between the rider's head and that point, or just beside the line (the camera is a small ball),
// it pulls in to the obstacle (a little in front of its surface, so the view does not show through) and looks
// toward the rider's head instead. Free again, it slides back out over about a second.
//
// Set `motorcycle` (the vehicle's object) right after adding the component (the vehicles'
// ThirdPerson does). The ray ignores the vehicle's own colliders and trigger volumes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class VehicleTPSCam : public Component {
public:
    // How far in front of an obstacle's surface the camera stops, in units.
    static constexpr float kWallGap = 0.2f;
    // Radius of the ball the camera keeps clear of walls and trunks, in units.
    static constexpr float kCameraRadius = 0.3f;

    Ref<GameObject> motorcycle;
    float lerpMidlePosition = 0;  // 0 at the rider's head .. 1 fully pulled back
    Vec3 midlePosition{0, 0, 0};

    void Start() override;
    void FixedUpdate() override;

protected:
    Vec3 heading_{0, 0, 1};
    bool headingKnown_ = false;

    template <class C>
    static void DescribeChase(TypeBuilder<C>& t) {
        t.template Field<Ref<GameObject>>("motorcycle", &VehicleTPSCam::motorcycle)
            .template Field<float>("lerpMidlePosition", &VehicleTPSCam::lerpMidlePosition)
            .template Field<Vec3>("midlePosition", &VehicleTPSCam::midlePosition);
    }
};

}  // namespace kal
