// Engine-internal: breaking a text into lines and placing them in a rectangle.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace kal::ui {

// A text laid out for drawing: glyph quads in window pixels (y up) with their atlas corners, and
// what they were made from.
struct TextQuads {
    struct Glyph {
        float x0, y0, x1, y1;  // window pixels
        float u0, v0, u1, v1;  // atlas corners, (u0, v0) at the top-left
    };
    std::string text;
    int pixels = 0;
    bool bold = false, wrap = false;
    float lineSpacing = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    UiRect rect;
    uint64_t atlas = 0;  // the atlas generation the corners belong to; 0: none
    std::vector<Glyph> glyphs;

    bool Fits(const Text& t, int px, const UiRect& r, uint64_t atlasGeneration) const {
        return atlas == atlasGeneration && pixels == px && bold == t.bold && wrap == t.wrap &&
               lineSpacing == t.lineSpacing && alignment == t.alignment && rect.x == r.x && rect.y == r.y &&
               rect.width == r.width && rect.height == r.height && text == t.text;
    }
};

struct TextLine {
    std::u32string text;
    float width = 0;  // pixels at the layout size
};

// Lines of `text` at `pixelSize`; with maxWidth > 0 lines break at spaces (or between letters for
// a word wider than the line) to fit. "\n" always breaks. Spaces at a wrap point are dropped.
std::vector<TextLine> BreakLines(Font& font, const std::u32string& text, float pixelSize, float maxWidth);

// Where the baseline of each line starts, in the same units as `rect` (y up), for a block of
// lines with the given alignment. Lines are lineHeight apart.
std::vector<Vec2> PlaceLines(const std::vector<TextLine>& lines, const UiRect& rect, TextAnchor alignment,
                             float lineHeight, float ascender, float descender);

}  // namespace kal::ui
