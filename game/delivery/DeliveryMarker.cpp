/*
 * Places and sizes the marker anew each frame from `target`, which other code may change at any
 * time. Awake finds the pin and the beam, and LateUpdate moves the whole marker, then scales these
 * two by the true distance to the camera. Without a main camera it stands at the target in its
 * basic size.
 */
#include "game/delivery/DeliveryMarker.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace kal {

void DeliveryMarker::Describe(TypeBuilder<DeliveryMarker>& t) {
    t.Field("target", &DeliveryMarker::target)
        .Field("nearDistance", &DeliveryMarker::nearDistance)
        .Field("pinHeight", &DeliveryMarker::pinHeight)
        .Field("pinGrowth", &DeliveryMarker::pinGrowth)
        .Field("pinMax", &DeliveryMarker::pinMax)
        .Field("beamGrowth", &DeliveryMarker::beamGrowth)
        .Field("beamMax", &DeliveryMarker::beamMax)
        .Field("spin", &DeliveryMarker::spin);
}

void DeliveryMarker::Awake() {
    if (Transform* p = transform->Find("Pin")) pin = p->gameObject;
    if (Transform* b = transform->Find("Beam")) beam = b->gameObject;
}

// With the default values the pin keeps scale 1 up to about 28 units, has 3.5 at 100 and stops
// growing at 200, where it reaches 7.
float DeliveryMarker::PinScaleAt(float distance) const { return math::Clamp(distance * pinGrowth, 1, pinMax); }
float DeliveryMarker::BeamScaleAt(float distance) const { return math::Clamp(distance * beamGrowth, 1, beamMax); }

void DeliveryMarker::LateUpdate() {
    const Camera* cam = Camera::Main();
    Vec3 at = target;
    float shrink = 1;
    float distance = 0;
    if (cam) {
        const Vec3 eye = cam->transform->Position();
        distance = glm::length(target - eye);
        if (distance > nearDistance) {
            // At 100 units with `nearDistance` 20 the factor is 0.2: the marker stands 20 units
            // from the eye at a fifth of its size, which looks the same.
            shrink = nearDistance / distance;
            at = eye + (target - eye) * shrink;
        }
    }
    transform->SetPositionAndRotation(at, math::Identity());
    transform->SetLocalScale(Vec3(shrink));
    if (GameObject* b = beam.Get()) {
        const float wide = BeamScaleAt(distance);
        b->transform.SetLocalScale(Vec3(wide, 1, wide));
    }
    if (GameObject* p = pin.Get()) {
        // Kept below a full turn so that the angle does not grow and lose precision in a long
        // session.
        turn_ = std::fmod(turn_ + spin * Time::deltaTime, 360.0f);
        const float grow = PinScaleAt(distance);
        const float bob = 0.25f * std::sin(static_cast<float>(Time::time) * 2.5f);
        // The height grows with the root of the scale, so a pin four times as large stands only
        // twice as high, at 10 instead of 5.
        p->transform.SetLocalPosition(Vec3(0, pinHeight * std::sqrt(grow) + bob, 0));
        p->transform.SetLocalRotation(math::Euler(0, turn_, 0));
        p->transform.SetLocalScale(Vec3(grow));
    }
}

}  // namespace kal
