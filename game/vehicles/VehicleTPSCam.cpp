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
    const Vec3 f = vehicle->transform.Forward();
    const Vec3 nearPoint = p + Vec3(0, 1.25f, 0) - 0.25f * f;
    const Vec3 farPoint = p + Vec3(0, 1.5f, 0) - 3.0f * f;
    const Vec3 d = farPoint - nearPoint;
    const float reach = glm::length(d);

    RaycastOptions options;
    options.hitTriggers = false;
    options.ignoreBody = vehicle->GetComponent<Rigidbody>();
    RaycastHit hit;
    if (reach > 0 && Physics::Raycast(nearPoint, d, reach, hit, options)) {
        lerpMidlePosition = (reach - glm::length(farPoint - hit.point)) / reach;
        // Stop short of the surface so the near plane does not cut into the obstacle.
        const float back = glm::min(kWallGap, hit.distance);
        midlePosition = hit.point - d / reach * back;
    } else {
        lerpMidlePosition = math::Blend(lerpMidlePosition, 1, dt);
        midlePosition = nearPoint + d * lerpMidlePosition;
    }
    transform->SetPosition(math::Blend(transform->Position(), midlePosition, 25 * dt));
    transform->LookAt(nearPoint + (p - nearPoint) * math::Clamp01(lerpMidlePosition));
}

}  // namespace kal
