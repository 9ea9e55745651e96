/*
 * Keeps a picture's pixels in memory and copies them to GL only when GlName is called. SetPixels
 * just marks the texture dirty, so textures can be made and changed without a GL context. Because
 * the pixels stay after the upload, a texture can be built again when the context is replaced.
 */
#include "engine/render/Texture.h"

#include <epoxy/gl.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/platform/Picture.h"
#include "engine/render/RenderRegistry.h"

namespace kal {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string textureName)
    : name(std::move(textureName)) {
    SetPixels(width, height, std::move(rgba));
}

Texture::~Texture() {
    // A name from an earlier context may by now belong to another texture in the present one, so
    // it is deleted only if the generation still matches.
    if (glName_ && glContext_ == render::GlContextGeneration() && render::GlContextCurrent())
        glDeleteTextures(1, &glName_);
}

// Returns null after logging when the file cannot be opened or decoded; otherwise the texture is
// named after the file without folder or extension.
std::shared_ptr<Texture> Texture::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::Error("cannot open the picture \"" + path + "\"");
        return nullptr;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture picture;
    std::string error;
    if (!DecodePicture(bytes, picture, error)) {
        log::Error("cannot read the picture \"" + path + "\": " + error);
        return nullptr;
    }
    return std::make_shared<Texture>(picture.width, picture.height, std::move(picture.rgba),
                                     std::filesystem::path(path).stem().string());
}

std::shared_ptr<Texture> Texture::Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a, std::string textureName) {
    return std::make_shared<Texture>(1, 1, std::vector<uint8_t>{r, g, b, a}, std::move(textureName));
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    // Negative sizes become 0 before the cast, which would otherwise wrap to a huge number. A 2 x
    // 3 picture needs 24 bytes.
    const size_t expected = static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height)) * 4;
    if (width <= 0 || height <= 0 || rgba.size() != expected) {
        // A mismatched buffer would be read past its end by the upload: keep a visible 1 x 1 magenta.
        log::Error("texture \"" + name + "\": " + std::to_string(rgba.size()) + " bytes do not make " +
                   std::to_string(width) + " x " + std::to_string(height) + " RGBA pixels");
        width = height = 1;
        rgba = {255, 0, 255, 255};
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    dirty_ = true;
}

// Call this with the wanted texture unit active, since it leaves the texture bound there. It
// returns 0 without a current context and keeps the dirty mark, so the upload happens on a later
// call.
unsigned int Texture::GlName() {
    if (!render::GlContextCurrent()) return 0;
    if (glContext_ != render::GlContextGeneration()) {
        glName_ = 0;  // belonged to a context that is gone
        dirty_ = true;
    }
    if (!glName_) {
        glGenTextures(1, &glName_);
        glContext_ = render::GlContextGeneration();
        // -1 equals neither setting, so a new name gets both its filter and its wrap mode below.
        appliedSmooth_ = appliedRepeat_ = -1;
    }
    glBindTexture(GL_TEXTURE_2D, glName_);
    if (dirty_) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        // The smooth minifying filter reads the smaller levels, so they must be rebuilt after
        // every upload.
        glGenerateMipmap(GL_TEXTURE_2D);
        dirty_ = false;
    }
    // Sampler changes cost the software driver a revalidation: set only what changed.
    if (appliedSmooth_ != int(smooth)) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
        appliedSmooth_ = int(smooth);
    }
    if (appliedRepeat_ != int(repeat)) {
        const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        appliedRepeat_ = int(repeat);
    }
    return glName_;
}

}  // namespace kal
