// UI drawing.
//
// Sections: shaders and GL objects · the canvas walk
#include "engine/ui/UiRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiInternal.h"

namespace kal {

// ---- shaders and GL objects ---------------------------------------------------------------------

namespace {

// The #version line is put in front by Init. Positions arrive in window pixels with y up and are
// scaled to -1..1: x = 320 in a 1280 wide window gives 320 / 1280 * 2 - 1 = -0.5.
const char* kVertexBody = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uWindow;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uWindow * 2.0 - 1.0, 0.0, 1.0);
}
)";

// With uCoverage at 1 the red channel is a mask that scales the vertex alpha, as the one-channel
// atlas needs. Otherwise the texture's own colour is tinted by the vertex colour.
const char* kFragmentBody = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uCoverage;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    fragColor = uCoverage == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

// Eight floats, 32 bytes. The attribute offsets 0, 8 and 16 in Init depend on this order, so
// change both together.
struct Vertex {
    float x, y, u, v;
    float r, g, b, a;
};

constexpr int kAtlasSize = 1024;
constexpr int kSolidPatch = 3;
// At the centre of texel 1 linear filtering reads that texel alone, so a quad with this point at
// all four corners gets full coverage throughout.
constexpr float kSolidUv = 1.5f / float(kAtlasSize);  // the middle of the solid patch

// Size and weight belong to the key because glyphs are stored as finished bitmaps: one letter at
// 14 and at 21 pixels takes two places in the atlas.
struct GlyphKey {
    char32_t cp;
    int px;
    bool bold;
    bool operator<(const GlyphKey& o) const { return std::tie(cp, px, bold) < std::tie(o.cp, o.px, o.bold); }
};
struct AtlasGlyph {
    int x = 0, y = 0, w = 0, h = 0;
    int bearingX = 0, bearingY = 0;
    // False when the font could not rasterise the glyph or it is too big for the atlas. An empty
    // glyph, such as one with zero width, is ok but has nothing to draw.
    bool ok = false;
};

// Every atlas filled from empty gets a generation of its own, across renderers: a text's cached
// corners are good for the atlas of that generation only.
uint64_t NewAtlasGeneration() {
    // The first value handed out is 1, which leaves 0 free to mark a layout that belongs to no
    // atlas.
    static uint64_t last = 0;
    return ++last;
}

// A run of quads that share a texture and clip rectangle, drawn from the frame's one buffer.
struct Batch {
    GLuint texture;
    bool coverage;
    bool clipped;
    int clip[4];
    GLint first;
    GLsizei count;
};

}  // namespace

// Holds the GL objects, the glyph atlas and the quads queued for the frame. Use selects the state
// of the current run, Quad adds to it, Close records it as a batch, and DrawAll uploads and draws
// the batches. The current run is not in `batches` until Close, so DrawAll without Close would
// leave its quads out and then clear them.
struct UiRenderer::Gpu {
    // GL names belong to one context; a new context (or none) makes them stale.
    uint64_t context = 0;
    GLuint program = 0, vao = 0, vbo = 0, atlas = 0;
    GLint uWindow = -1, uTexture = -1, uCoverage = -1;
    // Set when Init fails, so the shaders are not linked and the error not logged again on each
    // frame.
    bool failed = false;
    // Atlas packing: shelves from the top.
    int shelfX = 0, shelfY = 0, shelfH = 0;
    std::map<GlyphKey, AtlasGlyph> glyphs;
    uint64_t atlasGeneration = 0;
    // The frame's quads, and the runs of them drawn together; all are uploaded at once.
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    size_t batchStart = 0;
    GLuint batchTexture = 0;
    bool batchCoverage = false;
    bool batchClipped = false;
    int clip[4] = {0, 0, 0, 0};
    int quads = 0;

    bool Init() {
        context = render::GlContextGeneration();
        const bool es = !epoxy_is_desktop_gl();
        const std::string header = es ? "#version 300 es\nprecision mediump float;\n" : "#version 330 core\n";
        std::string error;
        program = render::LinkProgram(header + kVertexBody, header + kFragmentBody, error);
        if (!program) {
            log::Error("ui: the UI is not drawn: " + error);
            return false;
        }
        uWindow = glGetUniformLocation(program, "uWindow");
        uTexture = glGetUniformLocation(program, "uTexture");
        uCoverage = glGetUniformLocation(program, "uCoverage");
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
        glBindVertexArray(0);
        // The atlas keeps a solid 3 x 3 patch at its corner, so plain images batch with text.
        std::vector<uint8_t> empty(size_t(kAtlasSize) * kAtlasSize, 0);
        for (int y = 0; y < kSolidPatch; ++y)
            for (int x = 0; x < kSolidPatch; ++x) empty[size_t(y * kAtlasSize + x)] = 255;
        atlas = MakeTexture(kAtlasSize, kAtlasSize, GL_R8, GL_RED, empty.data());
        atlasGeneration = NewAtlasGeneration();
        // Packing starts one texel to the right of the solid patch, so that filtering does not mix
        // the two.
        shelfX = kSolidPatch + 1;
        return true;
    }

    static GLuint MakeTexture(int w, int h, GLint internal, GLenum format, const void* data) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        // Rows of one-byte texels are tightly packed; the GL default of 4 would misread widths
        // that are not a multiple of four.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, data);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return t;
    }

    ~Gpu() {
        // Names may be deleted only while their own context is current. In another context the
        // same numbers could belong to other objects.
        if (!program || context != render::GlContextGeneration() || !render::GlContextCurrent()) return;
        glDeleteProgram(program);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteTextures(1, &atlas);
    }

    // ---- the glyph atlas ---------------------------------------------------------------------

    // Finds or adds a glyph; when the atlas is full it starts over (after drawing what is queued).
    AtlasGlyph Glyph(Font& font, char32_t cp, int px, bool bold) {
        const GlyphKey key{cp, px, bold};
        // Returned by value, since a later call may clear the map and would leave a reference
        // dangling.
        if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;
        GlyphBitmap bm;
        AtlasGlyph g;
        // The failure is stored too, so the font is not asked again for this glyph.
        if (!font.Rasterise(cp, float(px), bm)) return glyphs[key] = g;
        g.w = bm.width;
        g.h = bm.height;
        g.bearingX = bm.bearingX;
        g.bearingY = bm.bearingY;
        // Neither case takes atlas space. The 2 added leaves room for gaps around the glyph.
        if (g.w == 0 || g.h == 0 || g.w + 2 > kAtlasSize || g.h + 2 > kAtlasSize) {
            g.ok = g.w == 0 || g.h == 0;
            return glyphs[key] = g;
        }
        // The row is full: the next shelf starts below the tallest glyph of this one, plus a
        // one-texel gap. With shelfY 0 and shelfH 18 it starts at 19.
        if (shelfX + g.w + 1 > kAtlasSize) {
            shelfX = 0;
            shelfY += shelfH + 1;
            shelfH = 0;
        }
        if (shelfY + g.h + 1 > kAtlasSize) {
            // What is queued was laid out on the old glyphs: drawn before they are overwritten.
            Close();
            DrawAll();
            glyphs.clear();
            // The new number makes the layouts cached in the texts fail Fits, so they are laid out
            // again instead of pointing at overwritten places.
            atlasGeneration = NewAtlasGeneration();
            shelfX = shelfH = 0;
            shelfY = kSolidPatch + 1;  // below the solid patch
        }
        g.x = shelfX;
        g.y = shelfY;
        shelfX += g.w + 1;
        shelfH = std::max(shelfH, g.h);
        glBindTexture(GL_TEXTURE_2D, atlas);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, g.x, g.y, g.w, g.h, GL_RED, GL_UNSIGNED_BYTE, bm.coverage.data());
        g.ok = true;
        return glyphs[key] = g;
    }

    // ---- batching ----------------------------------------------------------------------------

    // Ends the run being filled.
    void Close() {
        const size_t end = vertices.size();
        // Nothing was added since the last run, so no empty batch is recorded.
        if (end == batchStart) return;
        Batch b{batchTexture,      batchCoverage,
                batchClipped,      {clip[0], clip[1], clip[2], clip[3]},
                GLint(batchStart), GLsizei(end - batchStart)};
        batches.push_back(b);
        batchStart = end;
    }

    // Uploads every queued quad in one go and draws the runs.
    void DrawAll() {
        if (batches.empty()) return;
        // Relies on Draw having bound the program and the vertex array; this also holds when Glyph
        // calls it in the middle of a walk.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
        // These track what GL was last told, so state is set only where neighbouring batches
        // differ. Batches keep their queue order, because later quads must blend over earlier
        // ones.
        bool scissor = false;
        int coverage = -1;
        GLuint bound = 0;
        int lastClip[4] = {0, 0, -1, -1};
        glActiveTexture(GL_TEXTURE0);
        for (const Batch& b : batches) {
            if (b.clipped != scissor) {
                if (b.clipped) glEnable(GL_SCISSOR_TEST);
                else glDisable(GL_SCISSOR_TEST);
                scissor = b.clipped;
            }
            if (b.clipped && std::memcmp(b.clip, lastClip, sizeof lastClip) != 0) {
                // A rectangle with a negative sizeDelta can have a negative size, which glScissor
                // rejects; clamped to zero it hides everything.
                glScissor(b.clip[0], b.clip[1], std::max(0, b.clip[2]), std::max(0, b.clip[3]));
                std::memcpy(lastClip, b.clip, sizeof lastClip);
            }
            if (int(b.coverage) != coverage) {
                glUniform1i(uCoverage, b.coverage ? 1 : 0);
                coverage = int(b.coverage);
            }
            if (b.texture != bound) {
                glBindTexture(GL_TEXTURE_2D, b.texture);
                bound = b.texture;
            }
            glDrawArrays(GL_TRIANGLES, b.first, b.count);
        }
        glDisable(GL_SCISSOR_TEST);
        vertices.clear();
        batches.clear();
        // Batches store offsets into `vertices`, so the start of the run has to return to zero
        // together with it.
        batchStart = 0;
    }

    // Call before Quad, whose vertices join whichever run is current. The clip is rounded outwards
    // to whole pixels so that partly covered edges stay: at scale 1.5, x 10.5 and width 20 span
    // 15.75 to 45.75, giving left 15 and width 46 - 15 = 31.
    void Use(GLuint texture, bool coverage, const ui::Visit& v) {
        int c[4] = {0, 0, 0, 0};
        if (v.clipped) {
            c[0] = int(std::floor(v.clip.x * v.scale));
            c[1] = int(std::floor(v.clip.y * v.scale));
            c[2] = int(std::ceil((v.clip.x + v.clip.width) * v.scale)) - c[0];
            c[3] = int(std::ceil((v.clip.y + v.clip.height) * v.scale)) - c[1];
        }
        // The clip rectangle counts only when clipping is on. Any difference ends the run, since
        // one draw call has one texture, mode and scissor.
        const bool same = texture == batchTexture && coverage == batchCoverage && v.clipped == batchClipped &&
                          (!v.clipped || std::memcmp(c, clip, sizeof c) == 0);
        if (same) return;
        Close();
        batchTexture = texture;
        batchCoverage = coverage;
        batchClipped = v.clipped;
        std::memcpy(clip, c, sizeof c);
    }

    // A quad in window pixels; uv (u0, v0) at the top-left corner.
    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const Color& c) {
        // Window y points up while v grows downwards from the top of the picture, so the bottom
        // corners take v1 and the top ones v0.
        const Vertex bl{x0, y0, u0, v1, c.r, c.g, c.b, c.a}, br{x1, y0, u1, v1, c.r, c.g, c.b, c.a};
        const Vertex tl{x0, y1, u0, v0, c.r, c.g, c.b, c.a}, tr{x1, y1, u1, v0, c.r, c.g, c.b, c.a};
        // Two triangles sharing the diagonal from bottom left to top right, six vertices per quad.
        vertices.insert(vertices.end(), {bl, br, tr, bl, tr, tl});
        ++quads;
    }
};

namespace {

Color Clamped(const Color& c) {
    return {math::Clamp01(c.r), math::Clamp01(c.g), math::Clamp01(c.b), math::Clamp01(c.a)};
}

// ---- the canvas walk ----------------------------------------------------------------------------

void DrawImage(UiRenderer::Gpu& gpu, Image& image, const ui::Visit& v) {
    const Color c = Clamped(image.DrawColor());
    if (c.a <= 0) return;
    const UiRect& r = v.rect;
    const float x0 = r.x * v.scale, y0 = r.y * v.scale, x1 = (r.x + r.width) * v.scale, y1 = (r.y + r.height) * v.scale;
    GLuint picture = 0;
    // Without a loaded sprite, or while it has no GL name, the image falls through to a plain fill
    // in its colour.
    if (image.sprite && image.sprite->Width() > 0) picture = image.sprite->GlName();
    if (picture) {
        gpu.Use(picture, false, v);
        gpu.Quad(x0, y0, x1, y1, 0, 0, 1, 1, c);
    } else {
        // The same texture and mode as text, so plain images and labels next to each other in the
        // walk can share one draw call.
        gpu.Use(gpu.atlas, true, v);
        gpu.Quad(x0, y0, x1, y1, kSolidUv, kSolidUv, kSolidUv, kSolidUv, c);
    }
}

// Lays a text out into glyph quads (rasterising glyphs into the atlas as needed).
void LayOut(UiRenderer::Gpu& gpu, Font& font, const Text& text, int px, const UiRect& r, ui::TextQuads& out) {
    out.glyphs.clear();
    // Kept to detect an atlas restart during the loop, which would make the corners already stored
    // wrong.
    const uint64_t generation = gpu.atlasGeneration;
    // A width of 0 means no limit to BreakLines, so a wrapped text in a rectangle of no width is
    // given 1 pixel instead of becoming unlimited.
    const auto lines = ui::BreakLines(font, DecodeUtf8(text.text), float(px), text.wrap ? std::max(1.0f, r.width) : 0);
    const auto origins = ui::PlaceLines(lines, r, text.alignment, float(px) * text.lineSpacing,
                                        font.Ascender(float(px)), font.Descender(float(px)));
    const float inv = 1.0f / float(kAtlasSize);
    for (size_t i = 0; i < lines.size(); ++i) {
        float pen = std::round(origins[i].x);
        const float baseline = std::round(origins[i].y);
        const std::u32string& s = lines[i].text;
        for (size_t k = 0; k < s.size(); ++k) {
            const AtlasGlyph g = gpu.Glyph(font, s[k], px, text.bold);
            if (g.ok && g.w > 0) {
                // Only the drawn position is rounded; the pen keeps its fraction so errors do not
                // add up. Advances of 7.4 place letters at 0, 7 and 15, where rounding the pen
                // itself would give 0, 7 and 14. Vertically, baseline 100, bearingY 11 and height
                // 14 give a quad from 97 to 111.
                const float x0 = std::round(pen) + float(g.bearingX), y1 = baseline + float(g.bearingY);
                out.glyphs.push_back({x0, y1 - float(g.h), x0 + float(g.w), y1, float(g.x) * inv, float(g.y) * inv,
                                      float(g.x + g.w) * inv, float(g.y + g.h) * inv});
            }
            // Applied even when nothing was drawn, so spaces and failed glyphs still take their
            // width.
            pen += font.Advance(s[k], float(px));
            if (k + 1 < s.size()) pen += font.Kerning(s[k], s[k + 1], float(px));
        }
    }
    // The inputs are copied for Fits to compare on later frames. Anything new that affects the
    // layout has to be stored here and checked there.
    out.text = text.text;
    out.pixels = px;
    out.bold = text.bold;
    out.wrap = text.wrap;
    out.lineSpacing = text.lineSpacing;
    out.alignment = text.alignment;
    out.rect = r;
    // A full atlas started over while laying out: the earlier corners are stale, so lay out
    // again next time.
    out.atlas = gpu.atlasGeneration == generation ? generation : 0;
}

void DrawText(UiRenderer::Gpu& gpu, Text& text, const ui::Visit& v) {
    const Color c = Clamped(text.DrawColor());
    if (c.a <= 0 || text.text.empty() || text.fontSize <= 0) return;
    Font* font = Font::Get(text.bold);
    if (!font) return;
    // The glyph size is a whole number of pixels, at least 1: fontSize 14 at scale 1.5 gives 21.
    // The rectangle is scaled the same way, so the layout is in window pixels throughout.
    const int px = std::max(1, int(std::lround(float(text.fontSize) * v.scale)));
    const UiRect r{v.rect.x * v.scale, v.rect.y * v.scale, v.rect.width * v.scale, v.rect.height * v.scale};
    if (!text.drawCache) text.drawCache = std::make_unique<ui::TextQuads>();
    ui::TextQuads& quads = *text.drawCache;
    // Colour is not part of the check, as it is applied when the quads are queued; fading a label
    // does not lay it out again.
    if (!quads.Fits(text, px, r, gpu.atlasGeneration)) {
        LayOut(gpu, *font, text, px, r, quads);
        // The atlas filled up and started over (drawing what was queued): lay out on the new one.
        if (quads.atlas == 0) LayOut(gpu, *font, text, px, r, quads);
    }
    gpu.Use(gpu.atlas, true, v);
    // Queued only once the layout is complete. Queuing during it could leave quads pointing at
    // places that a restart overwrites.
    for (const ui::TextQuads::Glyph& g : quads.glyphs) gpu.Quad(g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, c);
}

}  // namespace

UiRenderer::UiRenderer() : gpu_(std::make_unique<Gpu>()) {}
UiRenderer::~UiRenderer() = default;

void UiRenderer::Draw(const World& world, int windowWidth, int windowHeight) {
    if (gpu_->program && gpu_->context != render::GlContextGeneration()) {
        // With program at 0 the destructor of the old Gpu returns early and leaves the new
        // context's objects alone.
        gpu_->program = 0;  // names of a lost context: nothing to delete
        gpu_ = std::make_unique<Gpu>();
    }
    Gpu& gpu = *gpu_;
    if (gpu.failed) return;
    if (!gpu.program && !gpu.Init()) {
        gpu.failed = true;
        return;
    }
    glViewport(0, 0, windowWidth, windowHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
    // 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(gpu.program);
    glUniform2f(gpu.uWindow, float(windowWidth), float(windowHeight));
    glUniform1i(gpu.uTexture, 0);
    glBindVertexArray(gpu.vao);
    gpu.quads = 0;
    // No atlas or picture has the name 0, so the first Use of the frame sets the whole run state
    // afresh, whatever the last frame left.
    gpu.batchTexture = 0;
    gpu.vertices.clear();
    gpu.batches.clear();
    gpu.batchStart = 0;
    // The walk goes back to front, and the queue keeps that order. An object's own components are
    // drawn in the order they are listed.
    ui::Walk(&world, [&](const ui::Visit& v) {
        for (const auto& c : v.object->Components()) {
            if (!c->IsAlive() || !c->IsActiveAndEnabled()) continue;
            if (auto* image = dynamic_cast<Image*>(c.get())) DrawImage(gpu, *image, v);
            else if (auto* text = dynamic_cast<Text*>(c.get())) DrawText(gpu, *text, v);
        }
    });
    // The last run is still open when the walk ends and must be closed to be drawn.
    gpu.Close();
    gpu.DrawAll();
    glBindVertexArray(0);
    glUseProgram(0);
    // DrawAll does not reset the count, so quads drawn early by an atlas restart are included.
    lastQuads_ = gpu.quads;
}

}  // namespace kal
