// The base of the drawable widgets (Image, Text): colour and whether it takes pointer events.
//
// Colours are drawn clamped to [0, 1]; a negative alpha draws nothing. `raycastTarget` makes the
// widget's rectangle catch pointer events for itself and its ancestors' handlers. A Graphic adds
// a RectTransform to its object when it has none.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class RectTransform;

class Graphic : public Component {
public:
    static const char* StaticTypeName() { return "Graphic"; }
    Color color = Color::White();
    bool raycastTarget = true;

    static void Describe(TypeBuilder<Graphic>& t);
    void Awake() override;

    RectTransform* Rect() const;
    // A multiplier applied at draw time by a Button's colour transition; not serialised.
    Color tint = Color::White();
    // The colour actually drawn: color * tint.
    Color DrawColor() const;
};

}  // namespace kal
