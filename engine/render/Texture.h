// A picture in memory: RGBA8 pixels, rows from the top. Uploading to the GPU happens lazily the
// first time it is drawn, so textures exist and work as data headless too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kal {

class Texture {
public:
    Texture() = default;
    // `rgba` holds width * height * 4 bytes, the first row being the top of the picture.
    Texture(int width, int height, std::vector<uint8_t> rgba, std::string name = {});
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Reads a PNG or JPEG file; null (and a logged reason) when it cannot be read.
    static std::shared_ptr<Texture> Load(const std::string& path);
    // A 1 x 1 texture of one colour.
    static std::shared_ptr<Texture> Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a, std::string name = {});

    std::string name;
    // Smooth (bilinear) sampling; false gives hard pixels.
    bool smooth = true;
    // Repeat outside 0..1; false clamps to the edge.
    bool repeat = true;

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    // Replaces the pixels (and size); the GPU copy is refreshed before the next draw.
    void SetPixels(int width, int height, std::vector<uint8_t> rgba);

    // The GL texture name, uploading first if needed. Needs the GL context current (render
    // overlays and the renderer); 0 when there is no GL (headless).
    unsigned int GlName();

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    unsigned int glName_ = 0;
    uint64_t glContext_ = 0;  // the GL context generation the name belongs to
    bool dirty_ = true;
    // The sampling set on the GL texture (-1: none yet); set again only when it changes.
    int appliedSmooth_ = -1, appliedRepeat_ = -1;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace kal
