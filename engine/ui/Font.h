// Glyph metrics and rasterising of the game's font (DejaVu Sans from fonts-dejavu-core, found at
// run time). Sizes are in pixels. Text is UTF-8; an invalid byte sequence shows as U+FFFD.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kal {

// One rasterised glyph: coverage bytes (0..255), width x height, row 0 at the top.
struct GlyphBitmap {
    int width = 0, height = 0;
    int bearingX = 0, bearingY = 0;  // from the pen position to the bitmap's top-left, y up
    float advance = 0;
    std::vector<uint8_t> coverage;
};

class Font {
public:
    // The shared font, loaded on first use; null (with one log line) when no font file is found.
    // KAL_FONT_DIR overrides the directory searched for DejaVuSans.ttf and DejaVuSans-Bold.ttf.
    static Font* Get(bool bold = false);
    ~Font();

    // The width of one line in pixels at `pixelSize`, with kerning.
    float MeasureLine(const std::string& utf8, float pixelSize);
    // Distance from the baseline to the top of the tallest letters and to the bottom of the
    // lowest, in pixels (positive numbers).
    float Ascender(float pixelSize);
    float Descender(float pixelSize);
    // Rasterises one code point; false when the font cannot.
    bool Rasterise(char32_t codePoint, float pixelSize, GlyphBitmap& out);
    float Advance(char32_t codePoint, float pixelSize);
    float Kerning(char32_t left, char32_t right, float pixelSize);

    struct Impl;

private:
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Decodes UTF-8 into code points; malformed sequences become U+FFFD.
std::u32string DecodeUtf8(const std::string& utf8);
std::string EncodeUtf8(const std::u32string& text);

}  // namespace kal
