/*
 * Drives a two-way fade: Update moves `color` along `direction` and steps the palette index at the
 * bright end, then Shown mixes the palette entry with white and SetColor writes it to the
 * material.
 */
#include "game/world/ChristimasTree.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

namespace kal {

const std::array<Color, 6> ChristimasTree::kColors{{
    {1, 0, 0, 1},
    {0, 1, 0, 1},
    {0, 0, 1, 1},
    {0, 1, 1, 1},
    {1, 0.92156863f, 0.015686275f, 1},
    {1, 0, 1, 1},
}};

void ChristimasTree::Start() {
    r = GetComponent<MeshRenderer>();
    colors = kColors;
}

void ChristimasTree::Update() {
    if (direction > 0) {
        if (color < 0.9f) {
            color += Time::deltaTime * speed * direction;
        } else {
            direction = -1;
            currentColor = (currentColor + 1) % static_cast<int>(colors.size());
        }
    } else {
        // The first frame also lands here: with `direction` and `color` both 0 it just sets
        // `direction` to 1, so the fade starts a frame later.
        if (color > 0) color += Time::deltaTime * speed * direction;
        else direction = 1;
    }
    SetColor(Shown());
}

Color ChristimasTree::Shown() const {
    // An index outside the palette shows colour 0 instead of reading past the array.
    const int i = currentColor >= 0 && currentColor < static_cast<int>(colors.size()) ? currentColor : 0;
    return math::Blend(colors[static_cast<size_t>(i)], Color::White(), color);
}

void ChristimasTree::OnDisable() {
    if (r) SetColor(kGrey);
}

void ChristimasTree::SetColor(const Color& c) {
    if (!r) return;
    if (Material* m = r->GetMaterial()) m->color = c;
}

void ChristimasTree::Describe(TypeBuilder<ChristimasTree>& t) { t.Field("speed", &ChristimasTree::speed); }

}  // namespace kal
