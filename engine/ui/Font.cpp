// FreeType behind the Font interface: one face per weight, advances and kerning cached per size.
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"

namespace kal {

// The face holds one pixel size at a time, so whatever reads metrics or loads glyphs must call
// SetSize first.
struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int currentSize = 0;
    bool hasKerning = false;
    // Advances and kerning pairs by code points and pixel size, asked of FreeType once each.
    std::unordered_map<uint64_t, float> advances, kerning;

    ~Impl() {
        // The face goes first: closing the library also frees its faces, and a later FT_Done_Face
        // would act on freed memory.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    void SetSize(float pixelSize) {
        // Sizes are rounded to whole pixels and never fall below 1: 12.4 becomes 12 and 0.3
        // becomes 1.
        const int px = std::max(1, int(std::lround(pixelSize)));
        if (px == currentSize) return;
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
        currentSize = px;
    }
};

namespace {

// In order of preference. A KAL_FONT_DIR without the wanted file does not end the search; the
// system directories follow.
std::vector<std::filesystem::path> FontDirs() {
    std::vector<std::filesystem::path> dirs;
    if (const char* env = std::getenv("KAL_FONT_DIR"); env && *env) dirs.emplace_back(env);
    dirs.emplace_back("/usr/share/fonts/truetype/dejavu");
    dirs.emplace_back("/usr/share/fonts/dejavu");
    dirs.emplace_back("/usr/local/share/fonts/truetype/dejavu");
    return dirs;
}

// Must round exactly as SetSize does, or a cached value would be filed under a size it was not
// measured at.
int SizeKey(float pixelSize) { return std::max(1, int(std::lround(pixelSize))); }

// Code points fit in 21 bits; sizes in the rest.
uint64_t GlyphKey(char32_t cp, int size) { return uint64_t(cp) | uint64_t(uint32_t(size)) << 21; }
// Two code points of 21 bits and 22 bits of size fill the 64 bits exactly, so the fields do not
// overlap.
uint64_t PairKey(char32_t left, char32_t right, int size) {
    return uint64_t(left) | uint64_t(right) << 21 | uint64_t(uint32_t(size) & 0x3FFFFF) << 42;
}

}  // namespace

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

// Regular and bold are loaded separately, each tried once; after a failure later calls return null
// without searching or logging again. The lock covers only this function. The other methods change
// the face's size and the caches without one, so a font must be used by one thread at a time.
Font* Font::Get(bool bold) {
    static std::mutex mutex;
    static std::unique_ptr<Font> fonts[2];
    static bool tried[2] = {false, false};
    std::lock_guard lock(mutex);
    const int i = bold ? 1 : 0;
    if (tried[i]) return fonts[i].get();
    tried[i] = true;
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) {
        log::Error("ui: FreeType did not start; texts are not drawn");
        return nullptr;
    }
    for (const auto& dir : FontDirs()) {
        const auto path = dir / file;
        if (std::filesystem::exists(path) && FT_New_Face(impl->library, path.c_str(), 0, &impl->face) == 0) break;
        // Cleared after a failed attempt, so the test after the loop sees a face only if one was
        // opened.
        impl->face = nullptr;
    }
    if (!impl->face) {
        log::Error(std::string("ui: font ") + file + " not found (install fonts-dejavu-core); texts are not drawn");
        return nullptr;
    }
    impl->hasKerning = FT_HAS_KERNING(impl->face);
    // The constructor is private, so std::make_unique could not call it.
    fonts[i].reset(new Font(std::move(impl)));
    return fonts[i].get();
}

// FreeType gives the advance in 1/64 pixel, so 832 means 13 pixels. A glyph that fails to load is
// cached with width 0 and not tried again.
float Font::Advance(char32_t cp, float pixelSize) {
    const uint64_t key = GlyphKey(cp, SizeKey(pixelSize));
    if (auto it = impl_->advances.find(key); it != impl_->advances.end()) return it->second;
    impl_->SetSize(pixelSize);
    float adv = 0;
    const FT_UInt index = FT_Get_Char_Index(impl_->face, FT_ULong(cp));
    if (FT_Load_Glyph(impl_->face, index, FT_LOAD_DEFAULT) == 0) adv = float(impl_->face->glyph->advance.x) / 64.0f;
    impl_->advances[key] = adv;
    return adv;
}

float Font::Kerning(char32_t left, char32_t right, float pixelSize) {
    if (!impl_->hasKerning) return 0;
    const uint64_t key = PairKey(left, right, SizeKey(pixelSize));
    if (auto it = impl_->kerning.find(key); it != impl_->kerning.end()) return it->second;
    impl_->SetSize(pixelSize);
    // Starts at zero, so a failed lookup counts as no kerning. A value of -64 moves the right
    // glyph one pixel closer.
    FT_Vector k{};
    FT_Get_Kerning(impl_->face, FT_Get_Char_Index(impl_->face, FT_ULong(left)),
                   FT_Get_Char_Index(impl_->face, FT_ULong(right)), FT_KERNING_DEFAULT, &k);
    return impl_->kerning[key] = float(k.x) / 64.0f;
}

float Font::MeasureLine(const std::string& utf8, float pixelSize) {
    const std::u32string text = DecodeUtf8(utf8);
    float w = 0;
    // Kerning is added only between neighbours: "AV" is the advance of A, the kerning of the pair,
    // then the advance of V. An empty text measures 0.
    for (size_t i = 0; i < text.size(); ++i) {
        w += Advance(text[i], pixelSize);
        if (i + 1 < text.size()) w += Kerning(text[i], text[i + 1], pixelSize);
    }
    return w;
}

float Font::Ascender(float pixelSize) {
    impl_->SetSize(pixelSize);
    return float(impl_->face->size->metrics.ascender) / 64.0f;
}

float Font::Descender(float pixelSize) {
    impl_->SetSize(pixelSize);
    // FreeType counts the descender as negative below the baseline, so the sign is turned: -192
    // becomes 3 pixels.
    return -float(impl_->face->size->metrics.descender) / 64.0f;
}

// Rendering goes through the face's single glyph slot, which the next load overwrites, so the
// pixels are copied out. On failure `out` is left as it was.
bool Font::Rasterise(char32_t cp, float pixelSize, GlyphBitmap& out) {
    impl_->SetSize(pixelSize);
    const FT_UInt index = FT_Get_Char_Index(impl_->face, FT_ULong(cp));
    if (FT_Load_Glyph(impl_->face, index, FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot g = impl_->face->glyph;
    if (g->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    out.width = int(g->bitmap.width);
    out.height = int(g->bitmap.rows);
    out.bearingX = g->bitmap_left;
    out.bearingY = g->bitmap_top;
    out.advance = float(g->advance.x) / 64.0f;
    out.coverage.resize(size_t(out.width) * size_t(out.height));
    // Rows in FreeType's buffer lie `pitch` bytes apart, which can be more than the width; the
    // copy packs them without gaps.
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.coverage[size_t(y * out.width + x)] = g->bitmap.buffer[y * g->bitmap.pitch + x];
    return true;
}

std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length. Zero marks a byte that cannot start a
        // sequence, such as a stray continuation byte.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Also catches a sequence cut off by the end of the text. Only one byte is skipped, so
        // decoding resumes at the very next one.
        if (len == 0 || i + size_t(len) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte; each continuation byte then adds six. For E2 82
        // AC that is 2, then 0x82, then 0x20AC.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        static const char32_t minFor[5] = {0, 0, 0x80, 0x800, 0x10000};
        // minFor is indexed by length and rejects overlong forms: C0 80 decodes to 0, below 0x80,
        // and so gives two U+FFFD, one for each byte.
        if (!ok || cp < minFor[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

// The reverse of DecodeUtf8: 0x20AC falls in the three-byte branch and becomes E2 82 AC. Code
// points are not checked here, so they should be valid ones, as DecodeUtf8 produces.
std::string EncodeUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace kal
