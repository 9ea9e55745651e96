/*
 * Turns a component's settings into the texture its Image draws, once, when the object awakes. A
 * file name in `picture` wins over `shape`; otherwise a signed distance per pixel is turned into
 * alpha. Generated textures go through a process-wide cache, so controls with the same look and
 * size use one texture. On bad settings an error is logged and the Image keeps the sprite it had.
 */
#include "game/input/TouchShape.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace kal {

namespace {

constexpr int kMaxSide = 192;

// Signed distance (pixels, negative inside) of a pixel centre to the shape's edge.
float Distance(const std::string& shape, float x, float y, int w, int h, float thickness, float corner) {
    const float cx = w * 0.5f, cy = h * 0.5f;
    if (shape == "rounded") {
        const float r = corner * std::min(w, h);
        // Measures from the inner rectangle left after taking r off each side. With w = 192, h =
        // 48 and corner 0.2, r is 9.6; the centre gives qx = -86.4 and qy = -14.4, so the result
        // is -14.4 - 9.6 = -24, the depth below the nearer long edge.
        const float qx = std::fabs(x - cx) - (cx - r), qy = std::fabs(y - cy) - (cy - r);
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        return outside + std::min(std::max(qx, qy), 0.0f) - r;
    }
    // The one-pixel margin keeps the soft edge from being cut off at the texture's border.
    const float radius = std::min(cx, cy) - 1;
    const float d = std::hypot(x - cx, y - cy) - radius;
    // Taking the larger distance keeps only the band between the two edges: at radius 95 and
    // thickness 0.18 it runs from d = -17.1 to d = 0.
    if (shape == "ring") return std::max(d, -(d + thickness * radius));
    return d;
}

std::shared_ptr<Texture> Generate(const std::string& shape, int w, int h, float thickness, float corner) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = Distance(shape, x + 0.5f, y + 0.5f, w, h, thickness, corner);
            // Spreads the edge over one pixel: d = -0.5 is opaque, d = 0 gives alpha 128, d = 0.5
            // is clear.
            const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] = static_cast<uint8_t>(std::lround(coverage * 255));
        }
    auto t = std::make_shared<Texture>(w, h, std::move(rgba), "touch-" + shape);
    t->repeat = false;
    return t;
}

std::shared_ptr<Texture> Shared(const std::string& shape, int w, int h, float thickness, float corner) {
    using Key = std::tuple<std::string, int, int, int, int>;
    // Weak entries do not keep a texture alive; once its last user is gone, the next request
    // generates it anew.
    static std::map<Key, std::weak_ptr<Texture>> cache;
    const Key key{shape, w, h, static_cast<int>(thickness * 1000), static_cast<int>(corner * 1000)};
    if (auto t = cache[key].lock()) return t;
    auto t = Generate(shape, w, h, thickness, corner);
    cache[key] = t;
    return t;
}

// A bare file name: no directories, no "." or "..".
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

}  // namespace

void TouchShape::Awake() {
    Image* image = GetComponent<Image>();
    if (!image) return;
    if (!picture.empty()) {
        if (!IsPlainFileName(picture)) {
            log::Error("TouchShape: \"" + picture + "\" is not a plain file name");
            return;
        }
        const Assets* assets = gameObject->world->GetAssets();
        const std::string dir = assets ? assets->Dir() : Assets::DefaultDir();
        image->sprite = Texture::Load((std::filesystem::path(dir) / "pictures" / "input" / picture).string());
        return;
    }
    if (shape != "circle" && shape != "ring" && shape != "rounded") {
        log::Error("TouchShape: unknown shape \"" + shape + "\"");
        return;
    }
    // The texture keeps the rectangle's proportions so that round corners stay round.
    Vec2 size{1, 1};
    if (RectTransform* rt = GetComponent<RectTransform>()) size = rt->Rect().Size();
    const float longSide = std::max(size.x, size.y);
    int w = kMaxSide, h = kMaxSide;
    if (longSide > 0 && shape == "rounded") {
        // A 200 x 50 rectangle gives 192 x 48; the minimum of 8 keeps a very thin one from
        // rounding down to no pixels.
        w = std::max(8, static_cast<int>(std::lround(kMaxSide * size.x / longSide)));
        h = std::max(8, static_cast<int>(std::lround(kMaxSide * size.y / longSide)));
    }
    image->sprite = Shared(shape, w, h, thickness, corner);
}

void TouchShape::Describe(TypeBuilder<TouchShape>& t) {
    t.Field("shape", &TouchShape::shape)
        .Field("thickness", &TouchShape::thickness)
        .Field("corner", &TouchShape::corner)
        .Field("picture", &TouchShape::picture);
}

}  // namespace kal
