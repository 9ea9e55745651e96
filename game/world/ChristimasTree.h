// A Christmas light that cycles through six colours, fading each one towards white and back.
//
// The fade factor rises from 0 to 0.9 at `speed` per second, the light then moves on to the next
// colour while nearly white, and falls back to the pure new colour. A disabled light shows grey;
// it keeps its fade state and resumes from it when enabled again.
#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class MeshRenderer;

class ChristimasTree : public Component {
    KAL_COMPONENT(ChristimasTree)
public:
    static const std::array<Color, 6> kColors;
    static constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};

    // Fade speed per second.
    float speed = 1;
    // +1 fading towards white, -1 fading back, 0 before the first frame.
    float direction = 0;
    Ref<MeshRenderer> r;
    float color = 0;
    std::array<Color, 6> colors{};
    int currentColor = 0;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    // The colour shown for the current fade state.
    Color Shown() const;

    static void Describe(TypeBuilder<ChristimasTree>& t);

private:
    void SetColor(const Color& c);
};

}  // namespace kal
