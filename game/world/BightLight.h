// A flickering light halo: a quad that always faces away from the main camera and grows with
// the distance to it, so that a street lamp's glow reads from near and far alike.
//
// `size`, `min` and `max` of 0 or less are replaced by their defaults at start. The halo's scale
// is clamp(distance * 0.1 * size, size * min, size * max) on all three axes.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class MeshRenderer;

class BightLight : public Component {
    KAL_COMPONENT(BightLight)
public:
    static constexpr float kDefaultSize = 1.5f;
    static constexpr float kDefaultMin = 0.1f;
    static constexpr float kDefaultMax = 5;
    // How far the camera moves, as a share of its distance, before the halo turns to it again.
    static constexpr float kSettle = 0.002f;

    float size = kDefaultSize;
    float min = kDefaultMin;
    float max = kDefaultMax;
    // The halo's own renderer, taken at start.
    Ref<MeshRenderer> r;

    void Start() override;
    void Update() override;
    // Gives the halo a new random opacity; runs as a repeating delayed call.
    void Bright();

    // The scale for a halo at `distance` units from the camera.
    float ScaleAt(float distance) const;

    static void Describe(TypeBuilder<BightLight>& t);

private:
    // Where the halo and the camera were when it was last turned.
    bool placed_ = false;
    Vec3 placedAt_{0, 0, 0}, placedEye_{0, 0, 0};
};

}  // namespace kal
