#include "app/Game.h"

#include <chrono>

#include "engine/core/Log.h"
#include "game/GameRegistry.h"

namespace kal {

void RegisterAllComponents() {
    // Engine modules first, then the game. One line per module.
    // [register: physics]
    // [register: render]
    // [register: ui]
    // [register: input]
    // [register: audio]
    // [register: anim]
    // [register: platform]
    RegisterGameComponents();
}

Game::Game(Options options) : options_(std::move(options)) {}

Game::~Game() {
    // Objects first, so their components can let go of module resources.
    if (world_) world_->DestroyAll();
    for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) {
        world_->RemoveModule(it->get());
        it->reset();
    }
    world_.reset();
}

bool Game::Start(std::string& error) {
    RegisterAllComponents();
    world_ = std::make_unique<World>();
    assets_ = std::make_unique<Assets>(options_.assetDir.empty() ? Assets::DefaultDir() : options_.assetDir);
    try {
        assets_->LoadAll();
    } catch (const AssetError& e) {
        error = e.what();
        return false;
    }
    world_->SetAssets(assets_.get());
    // Modules in frame order (BeginFrame, FixedStep, Render run in this order). One block each.
    // [module: platform]
    // [module: input]
    // [module: physics]
    // [module: audio]
    // [module: render]
    if (!world_->LoadSceneNow(options_.bootScene)) {
        error = "the scene data has no scene \"" + options_.bootScene + "\"";
        return false;
    }
    return true;
}

float Game::NextFrameTime() {
    if (options_.headless) return kHeadlessFrameTime;
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const float dt = lastTicks_ < 0 ? kHeadlessFrameTime : static_cast<float>(now - lastTicks_);
    lastTicks_ = now;
    return dt;
}

void Game::Frame() {
    world_->Step(NextFrameTime());
    ++frames_;
}

int Game::Run() {
    while (!world_->QuitRequested()) {
        if (options_.frames >= 0 && frames_ >= options_.frames) break;
        Frame();
    }
    // At exit: [exit: render] screenshot, [exit: ui] scene dump
    return 0;
}

}  // namespace kal
