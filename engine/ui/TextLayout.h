// Engine-internal: breaking a text into lines and placing them in a rectangle.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace kal::ui {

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
