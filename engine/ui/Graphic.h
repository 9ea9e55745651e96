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

    // Adds the Graphic fields to a widget's description.
    template <class C>
    static void DescribeGraphic(TypeBuilder<C>& t) {
        t.Field("color", static_cast<Color C::*>(&C::color))
            .Field("raycastTarget", static_cast<bool C::*>(&C::raycastTarget));
    }
    void Awake() override;

    RectTransform* Rect() const;
    // A multiplier applied at draw time by a Button's colour transition; not serialised.
    Color tint = Color::White();
    // The colour actually drawn: color * tint.
    Color DrawColor() const;
};

}  // namespace kal
