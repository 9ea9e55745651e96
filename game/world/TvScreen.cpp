/*
 * Start turns the names in `frames` into textures, and Update steps through them by game time,
 * putting the current one on the material of the MeshRenderer on the same object. With fewer than
 * two loaded pictures the material is left alone.
 */
#include "game/world/TvScreen.h"

#include <filesystem>
#include <map>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

namespace kal {

namespace {

// Frames are shared by every screen that shows them, for the whole run.
TexturePtr FramePicture(const std::string& assetDir, const std::string& picture) {
    static std::map<std::string, TexturePtr> loaded;
    const std::string path = (std::filesystem::path(assetDir) / picture).string();
    auto it = loaded.find(path);
    if (it != loaded.end()) return it->second;
    // A null result is stored too, so a missing picture is tried only once per run. Names
    // containing ".." are not loaded.
    TexturePtr t = picture.find("..") == std::string::npos ? Texture::Load(path) : nullptr;
    loaded[path] = t;
    return t;
}

}  // namespace

void TvScreen::Describe(TypeBuilder<TvScreen>& t) {
    t.Field("frames", &TvScreen::frames).Field("frameSeconds", &TvScreen::frameSeconds);
}

void TvScreen::Start() {
    const Assets* assets = gameObject->world->GetAssets();
    if (!assets) return;
    for (const std::string& f : frames)
        if (TexturePtr t = FramePicture(assets->Dir(), f)) pictures_.push_back(t);
}

void TvScreen::Update() {
    if (pictures_.size() < 2 || frameSeconds <= 0) return;
    shown_ += Time::deltaTime;
    if (shown_ < frameSeconds) return;
    // Keeps the remainder: 1.0 s at 0.4 s per frame leaves 0.2 s, yet the picture moves on by just
    // one.
    shown_ -= frameSeconds * static_cast<float>(static_cast<int>(shown_ / frameSeconds));
    frame_ = (frame_ + 1) % static_cast<int>(pictures_.size());
    if (auto* r = GetComponent<MeshRenderer>())
        if (Material* m = r->GetMaterial()) m->mainTexture = pictures_[static_cast<size_t>(frame_)];
}

}  // namespace kal
