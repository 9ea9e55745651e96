/*
 * Turns the player's movement over the ground into step sounds. Update adds the horizontal
 * distance since the previous frame to walked_; once that fills a stride, it asks SurfaceAt what
 * lies under the feet, builds a clip name from the answer and plays it. Leaving the ground or
 * jumping in place empties walked_.
 */
#include "game/vehicles/Footsteps.h"

#include <glm/geometric.hpp>

#include "engine/audio/Sound.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"

namespace kal {

void Footsteps::Describe(TypeBuilder<Footsteps>& t) {
    t.Field("walkStride", &Footsteps::walkStride)
        .Field("runStride", &Footsteps::runStride)
        .Field("runSpeed", &Footsteps::runSpeed)
        .Field("kerbHeight", &Footsteps::kerbHeight)
        .Field("grassFrom", &Footsteps::grassFrom)
        .Field("grassTo", &Footsteps::grassTo)
        .Field("volume", &Footsteps::volume);
}

std::string Footsteps::SurfaceAt(const Vec3& feet) const {
    // Corners may come in any order, since min and max sort them; a corner without a partner in
    // the other list is ignored. Vec2's y holds world z.
    for (size_t i = 0; i < grassFrom.size() && i < grassTo.size(); ++i) {
        const Vec2 a = glm::min(grassFrom[i], grassTo[i]), b = glm::max(grassFrom[i], grassTo[i]);
        if (feet.x >= a.x && feet.x <= b.x && feet.z >= a.y && feet.z <= b.y) return "Grass";
    }
    return feet.y > kerbHeight ? "Pavement" : "Asphalt";
}

void Footsteps::Update() {
    if (!controller_) controller_ = GetComponent<CharacterController>();
    const float dt = Time::deltaTime;
    const Vec3 pos = transform->Position();
    if (!hasLast_ || dt <= 0) {
        // A jump of place (mounting, a reset, the first frame) is no walk.
        lastPos_ = pos;
        hasLast_ = dt > 0 || hasLast_;
        return;
    }
    Vec3 moved = pos - lastPos_;
    lastPos_ = pos;
    moved.y = 0;
    const float distance = glm::length(moved);
    const bool grounded = !controller_ || controller_->IsGrounded();
    if (!grounded || distance > 2.0f) {
        walked_ = 0;
        return;
    }
    const float speed = distance / dt;
    if (speed < 0.3f) {
        // Standing still: the next step comes soon after moving off.
        walked_ = std::min(walked_, 0.5f * walkStride);
        return;
    }
    const bool running = speed > runSpeed;
    walked_ += distance;
    const float stride = running ? runStride : walkStride;
    if (walked_ < stride) return;
    // Keeping the remainder holds the rhythm steady: 1.15 walked against a stride of 1.1 leaves
    // 0.05 towards the next step.
    walked_ -= stride;
    const float height = controller_ ? controller_->height : 2.0f;
    // The position is taken as the capsule's middle, so the feet are half its height lower.
    const std::string surface = SurfaceAt(pos - Vec3(0, height / 2, 0));
    take_ = (take_ + 1 + (steps_ % 2)) % 3;  // never the same take twice in a row
    last_ = "Step" + surface + std::to_string(take_ + 1);
    ++steps_;
    OneShot how;
    how.volume = volume * (running ? 1.0f : 0.75f);
    how.pitch = running ? 1.08f : 1.0f;
    sound::Play(last_, how);
}

}  // namespace kal
