// A UTF-8 text label drawn with the DejaVu Sans font (regular or bold).
//
// `fontSize` is in reference units: the glyphs are rasterised at fontSize x the canvas scale
// factor, so the text stays sharp at any window size. With `wrap` on, lines break at spaces to
// fit the rectangle's width (a word longer than the width breaks between letters); "\n" always
// breaks. Alignment places the block of lines inside the rectangle. Lines are fontSize *
// lineSpacing apart. Text that overflows the rectangle vertically is still drawn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace kal {

namespace ui {
struct TextQuads;
}

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

template <>
struct FieldCodec<TextAnchor> {
    static const char* Name() { return "text alignment"; }
    static std::string Read(const Json& v, TextAnchor& out, FieldContext&);
};

class Text : public Graphic {
    KAL_COMPONENT(Text)
    Text();
    ~Text() override;
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool bold = false;
    float lineSpacing = 1.0f;

    static void Describe(TypeBuilder<Text>& t);

    // Width and height of the whole text laid out without a width limit, in reference units.
    Vec2 PreferredSize() const;
    float PreferredWidth() const { return PreferredSize().x; }
    // The lines as they are broken for the current rectangle width.
    std::vector<std::string> Lines() const;

    // Engine-internal: the UI renderer's glyph quads of this text, laid out once and kept until
    // the text, its size, its rectangle or the renderer's glyph atlas change.
    std::unique_ptr<ui::TextQuads> drawCache;
};

}  // namespace kal
