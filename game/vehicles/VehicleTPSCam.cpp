#include "game/vehicles/VehicleTPSCam.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace kal {

void VehicleTPSCam::Start() { transform->SetParent(nullptr, true); }

void VehicleTPSCam::FixedUpdate() {
    GameObject* vehicle = motorcycle.Get();
    if (!vehicle) return;
    const float dt = Time::deltaTime;
    const Vec3 p = vehicle->transform.Position();
    // Behind the vehicle along its heading on the road: a vehicle on its tail or its side keeps
    // the camera level behind it instead of above or below it.
    const Vec3 f3 = vehicle->transform.Forward();
    const Vec3 flat(f3.x, 0, f3.z);
    if (glm::length(flat) > 0.3f) heading_ = glm::normalize(flat);
    else if (!headingKnown_) heading_ = Vec3(0, 0, 1);
    headingKnown_ = true;
    const Vec3 f = heading_;
    const Vec3 nearPoint = p + Vec3(0, 1.25f, 0) - 0.25f * f;
    const Vec3 farPoint = p + Vec3(0, 1.5f, 0) - 3.0f * f;
    const Vec3 d = farPoint - nearPoint;
    const float reach = glm::length(d);

    RaycastOptions options;
    options.hitTriggers = false;
    options.ignoreBody = vehicle->GetComponent<Rigidbody>();
    // The camera is a small ball: the line to it and four lines round it, so that a wall or a
    // trunk just beside the line stops it too.
    float nearest = reach;
    bool blocked = false;
    if (reach > 0) {
        const Vec3 dir = d / reach;
        Vec3 side = glm::cross(dir, Vec3(0, 1, 0));
        side = glm::length(side) > 1e-3f ? glm::normalize(side) : Vec3(1, 0, 0);
        const Vec3 up = glm::normalize(glm::cross(side, dir));
        const Vec3 offsets[] = {Vec3(0), side * kCameraRadius, -side * kCameraRadius, up * kCameraRadius,
                                -up * kCameraRadius};
        for (const Vec3& o : offsets) {
            RaycastHit hit;
            if (Physics::Raycast(nearPoint + o, d, reach, hit, options) && hit.distance < nearest) {
                nearest = hit.distance;
                blocked = true;
            }
        }
    }
    if (blocked) {
        lerpMidlePosition = nearest / reach;
        // Stop short of the surface so the near plane does not cut into the obstacle.
        const float back = glm::min(kWallGap, nearest);
        midlePosition = nearPoint + d / reach * (nearest - back);
    } else {
        lerpMidlePosition = math::Blend(lerpMidlePosition, 1, dt);
        midlePosition = nearPoint + d * lerpMidlePosition;
    }
    transform->SetPosition(math::Blend(transform->Position(), midlePosition, 25 * dt));
    transform->LookAt(nearPoint + (p - nearPoint) * math::Clamp01(lerpMidlePosition));
}

}  // namespace kal
