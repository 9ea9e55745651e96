/*
 * Draws lines of text into an RGBA texture and puts it on the object's material. Redraw splits the
 * text and limits the picture size; Draw finds one letter size for all lines, then places and
 * blends the glyphs. Changed fields have no effect until Redraw runs again.
 */
#include "game/garage/SignText.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"

namespace kal {

namespace {
// Values outside 0 to 1 are clamped first, and the rest are rounded: 0.5 becomes 127.5 and then
// 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(math::Clamp01(v) * 255)); }

float LineWidth(Font& font, const std::string& line, float size) { return font.MeasureLine(line, size); }
}  // namespace

void SignText::Describe(TypeBuilder<SignText>& t) {
    t.Field("text", &SignText::text)
        .Field("pixelWidth", &SignText::pixelWidth)
        .Field("pixelHeight", &SignText::pixelHeight)
        .Field("textColor", &SignText::textColor)
        .Field("backColor", &SignText::backColor)
        .Field("bold", &SignText::bold)
        .Field("margin", &SignText::margin)
        .Method("Redraw", &SignText::Redraw);
}

void SignText::Awake() { Redraw(); }

void SignText::Redraw() {
    auto* renderer = GetComponent<MeshRenderer>();
    if (!renderer) return;
    // Zero or negative sizes become 8, and the upper limit keeps the pixel buffer within 16 MiB.
    const int w = std::clamp(pixelWidth, 8, 2048), h = std::clamp(pixelHeight, 8, 2048);
    std::vector<std::string> lines;
    std::stringstream in(text);
    // Empty text gives no lines and so a plain background. A blank line in the middle is kept, but
    // a final line break adds none.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    auto picture = std::make_shared<Texture>(w, h, Draw(lines, w, h, textColor, backColor, bold, margin), Name());
    picture->repeat = false;
    if (Material* m = renderer->GetMaterial()) m->mainTexture = picture;
}

std::vector<uint8_t> SignText::Draw(const std::vector<std::string>& lines, int width, int height, const Color& ink,
                                    const Color& paper, bool bold, float margin) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = Byte(paper.r), rgba[i + 1] = Byte(paper.g), rgba[i + 2] = Byte(paper.b), rgba[i + 3] = Byte(paper.a);
    }
    Font* font = Font::Get(bold);
    if (!font || lines.empty()) return rgba;
    // The largest size at which every line fits: first by height, then narrowed by width.
    const float border = margin * static_cast<float>(height);
    // The border is the same on all sides: 512 by 128 with a margin of 0.12 gives 15.36, leaving
    // 481.28 by 97.28 for the letters.
    const float usableW = static_cast<float>(width) - 2 * border, usableH = static_cast<float>(height) - 2 * border;
    const float n = static_cast<float>(lines.size());
    float size = usableH / (n * 1.15f);
    for (const std::string& line : lines) {
        const float lw = LineWidth(*font, line, size);
        if (lw > usableW && lw > 0) size *= usableW / lw;
    }
    // Also catches a margin of 0.5 or more, which leaves no usable height and a size of zero or
    // below.
    if (size < 4) return rgba;
    const float ascent = font->Ascender(size), descent = font->Descender(size);
    const float lineH = (ascent + descent) * 1.1f;
    const float blockH = lineH * n;
    float baseline = (static_cast<float>(height) - blockH) / 2 + ascent;
    for (const std::string& line : lines) {
        const std::u32string cps = DecodeUtf8(line);
        float pen = (static_cast<float>(width) - LineWidth(*font, line, size)) / 2;
        char32_t previous = 0;
        for (const char32_t cp : cps) {
            if (previous) pen += font->Kerning(previous, cp, size);
            GlyphBitmap g;
            // A character that yields no bitmap draws nothing, but the pen still advances past it.
            if (font->Rasterise(cp, size, g)) {
                const int x0 = static_cast<int>(std::lround(pen)) + g.bearingX;
                // Rows count downwards while bearingY is measured up from the baseline, hence the
                // subtraction.
                const int y0 = static_cast<int>(std::lround(baseline)) - g.bearingY;
                for (int y = 0; y < g.height; ++y)
                    for (int x = 0; x < g.width; ++x) {
                        const int px = x0 + x, py = y0 + y;
                        // Glyph parts outside the picture are clipped, which keeps the index into
                        // the buffer in range.
                        if (px < 0 || py < 0 || px >= width || py >= height) continue;
                        const float a = g.coverage[static_cast<size_t>(y * g.width + x)] / 255.0f * ink.a;
                        uint8_t* d = &rgba[(static_cast<size_t>(py) * static_cast<size_t>(width) + px) * 4];
                        // Ink is laid over what is there by its share a: white over black at
                        // coverage 128 gives 128.
                        d[0] = Byte(d[0] / 255.0f * (1 - a) + ink.r * a);
                        d[1] = Byte(d[1] / 255.0f * (1 - a) + ink.g * a);
                        d[2] = Byte(d[2] / 255.0f * (1 - a) + ink.b * a);
                        d[3] = Byte(d[3] / 255.0f * (1 - a) + a);
                    }
            }
            pen += font->Advance(cp, size);
            previous = cp;
        }
        baseline += lineH;
    }
    return rgba;
}

}  // namespace kal
