// The player's footsteps: a step sound every stride while walking or running on the ground,
// chosen by what is underfoot (the grass areas listed here, the pavement above the kerb, the
// asphalt of the streets below it) and picked among three takes so that no two steps in a row
// are the same. Running takes longer strides at a quicker pace, a little louder and brighter.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class CharacterController;

class Footsteps : public Component {
    KAL_COMPONENT(Footsteps)
public:
    // Units walked between two steps, walking and running (the running pace is then about 1.5
    // times the walking one at twice the speed).
    float walkStride = 1.1f;
    float runStride = 1.5f;
    // Faster than this (units per second) is running.
    float runSpeed = 4.2f;
    // Feet higher than this stand on the raised pavement (its kerb is 0.15 high).
    float kerbHeight = 0.075f;
    // Grass areas as ground rectangles: grassFrom[i] (x, z) to grassTo[i].
    std::vector<Vec2> grassFrom;
    std::vector<Vec2> grassTo;
    float volume = 1;

    // "Grass", "Pavement" or "Asphalt" for feet at `feet`.
    std::string SurfaceAt(const Vec3& feet) const;
    // The clip of the last step (empty before the first), for tests.
    const std::string& LastStep() const { return last_; }
    int Steps() const { return steps_; }

    void Update() override;

    static void Describe(TypeBuilder<Footsteps>& t);

private:
    Ref<CharacterController> controller_;
    bool hasLast_ = false;
    Vec3 lastPos_{0};
    float walked_ = 0;
    int take_ = 0;
    int steps_ = 0;
    std::string last_;
};

}  // namespace kal
