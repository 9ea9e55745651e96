// Text: fields, measuring, line breaking and placement.
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"

namespace kal {

namespace {
// The order matters: Read casts the index to TextAnchor, and PlaceLines splits that number into
// row and column, three names to a row.
constexpr const char* kAnchorNames[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                        "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
}

Text::Text() = default;
Text::~Text() = default;

// An empty return string means success. On a mismatch `out` keeps its previous value and the
// accepted names are returned as the error.
std::string FieldCodec<TextAnchor>::Read(const Json& v, TextAnchor& out, FieldContext&) {
    if (v.is_string())
        for (int i = 0; i < 9; ++i)
            if (v.get<std::string>() == kAnchorNames[i]) {
                out = TextAnchor(i);
                return {};
            }
    return "expected one of UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, "
           "LowerLeft, LowerCenter, LowerRight";
}

void Text::Describe(TypeBuilder<Text>& t) {
    DescribeGraphic(t);
    t.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("bold", &Text::bold)
        .Field("lineSpacing", &Text::lineSpacing);
}

Vec2 Text::PreferredSize() const {
    Font* font = Font::Get(bold);
    if (!font || fontSize <= 0) return {0, 0};
    // A maximum width of 0 turns wrapping off, so the preferred width is that of the longest line
    // as typed, whatever `wrap` says.
    const auto lines = ui::BreakLines(*font, DecodeUtf8(text), float(fontSize), 0);
    float w = 0;
    for (const auto& l : lines) w = std::max(w, l.width);
    const float lineHeight = float(fontSize) * lineSpacing;
    // Line height is the step between baselines, so n lines add n - 1 steps. With ascender 16,
    // descender 4, font size 20 and spacing 1.5, three lines measure 20 + 60 = 80.
    const float h = lines.empty() ? 0
                                  : font->Ascender(float(fontSize)) + font->Descender(float(fontSize)) +
                                        lineHeight * float(lines.size() - 1);
    return {w, h};
}

std::vector<std::string> Text::Lines() const {
    std::vector<std::string> out;
    Font* font = Font::Get(bold);
    if (!font || fontSize <= 0) return out;
    const RectTransform* rt = GetComponent<RectTransform>();
    // The lower bound of 1 matters because BreakLines takes 0 as "do not wrap"; a collapsed
    // rectangle would otherwise yield unbroken lines.
    const float maxWidth = wrap && rt ? std::max(1.0f, rt->CanvasRect().width) : 0;
    for (const auto& l : ui::BreakLines(*font, DecodeUtf8(text), float(fontSize), maxWidth))
        out.push_back(EncodeUtf8(l.text));
    return out;
}

namespace ui {

namespace {

float Width(Font& font, const std::u32string& s, size_t from, size_t to, float px) {
    float w = 0;
    for (size_t i = from; i < to; ++i) {
        w += font.Advance(s[i], px);
        // Kerning counts only between two characters inside the range, so a line's width does not
        // depend on what follows the break.
        if (i + 1 < to) w += font.Kerning(s[i], s[i + 1], px);
    }
    return w;
}

// Trailing spaces are cut before measuring, so centred and right-aligned lines are placed by their
// visible end.
void PushLine(std::vector<TextLine>& lines, Font& font, const std::u32string& s, size_t from, size_t to, float px) {
    while (to > from && s[to - 1] == U' ') --to;
    lines.push_back({s.substr(from, to - from), Width(font, s, from, to, px)});
}

// Breaks one paragraph (no "\n") greedily at spaces.
void BreakParagraph(std::vector<TextLine>& lines, Font& font, const std::u32string& s, float px, float maxWidth) {
    // An empty paragraph still produces a line, which keeps blank lines in the text.
    if (maxWidth <= 0 || s.empty()) {
        PushLine(lines, font, s, 0, s.size(), px);
        return;
    }
    size_t start = 0;
    while (start < s.size()) {
        float w = 0;
        size_t i = start, lastSpace = std::u32string::npos;
        for (; i < s.size(); ++i) {
            const float adv = font.Advance(s[i], px) + (i > start ? font.Kerning(s[i - 1], s[i], px) : 0);
            // Spaces may hang over the edge, as PushLine trims them. The `i > start` test lets at
            // least one character onto each line, so the outer loop advances even when a single
            // glyph is wider than the limit.
            if (s[i] != U' ' && w + adv > maxWidth && i > start) break;
            if (s[i] == U' ') lastSpace = i;
            w += adv;
        }
        if (i >= s.size()) {
            PushLine(lines, font, s, start, s.size(), px);
            return;
        }
        // Breaks at the last space, or inside the word when there is none. With glyphs 10 wide, no
        // kerning and a limit of 35, "ab cd" overflows at "c" and breaks at index 2, giving "ab"
        // and "cd". A space at `start` itself does not count, since nothing would precede it.
        size_t end = (lastSpace != std::u32string::npos && lastSpace > start) ? lastSpace : i;
        PushLine(lines, font, s, start, end, px);
        // Skipping the run of spaces at the break keeps the next line from starting indented;
        // spaces that open the paragraph stay.
        start = end;
        while (start < s.size() && s[start] == U' ') ++start;
    }
}

}  // namespace

std::vector<TextLine> BreakLines(Font& font, const std::u32string& text, float pixelSize, float maxWidth) {
    std::vector<TextLine> lines;
    // Empty text has no lines at all, whereas a lone "\n" gives two empty ones.
    if (text.empty()) return lines;
    size_t start = 0;
    // `i` goes one past the last character so that the final paragraph is emitted without needing
    // a closing newline.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == U'\n') {
            // Drops the "\r" of a Windows line ending so that it is neither measured nor drawn.
            const size_t end = (i > start && text[i - 1] == U'\r') ? i - 1 : i;
            BreakParagraph(lines, font, text.substr(start, end - start), pixelSize, maxWidth);
            start = i + 1;
        }
    }
    return lines;
}

// Returns the left end of each baseline, in the order of `lines`. With y pointing up, later lines
// get smaller y values. A block larger than the rectangle is not clipped or moved here.
std::vector<Vec2> PlaceLines(const std::vector<TextLine>& lines, const UiRect& rect, TextAnchor alignment,
                             float lineHeight, float ascender, float descender) {
    std::vector<Vec2> out;
    if (lines.empty()) return out;
    const int a = int(alignment);
    // MiddleRight is number 5, which gives column 2 and row 1.
    const int column = a % 3, row = a / 3;
    const float blockHeight = ascender + descender + lineHeight * float(lines.size() - 1);
    float top = rect.y + rect.height;  // upper
    // Half the block lies above the rectangle's centre. For a rectangle at y 0 with height 100 and
    // a block of 40, the top is 70 here, 100 for the upper row and 40 for the lower.
    if (row == 1) top = rect.y + (rect.height + blockHeight) * 0.5f;
    if (row == 2) top = rect.y + blockHeight;
    for (size_t i = 0; i < lines.size(); ++i) {
        const float baseline = top - ascender - lineHeight * float(i);
        float x = rect.x;
        if (column == 1) x = rect.x + (rect.width - lines[i].width) * 0.5f;
        if (column == 2) x = rect.x + rect.width - lines[i].width;
        out.push_back({x, baseline});
    }
    return out;
}

}  // namespace ui
}  // namespace kal
