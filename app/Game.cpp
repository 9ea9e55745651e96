#include "app/Game.h"

#include <chrono>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Random.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/SceneDump.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiModule.h"
#include "game/GameRegistry.h"
#include "game/save/Database.h"

namespace kal {

void RegisterAllComponents() {
    // Engine modules first (input and platform have no components), then the game.
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterUiComponents();
    RegisterAudioComponents();
    RegisterAnimComponents();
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
    // Modules in frame order (BeginFrame, FixedStep, Render run in this order).
    if (!StartPlatform({options_.dataDir, options_.settingsFile, options_.now}, error)) return false;
    if (options_.seed >= 0) Random::Seed(static_cast<uint64_t>(options_.seed));
    {
        InputModuleDesc desc;
        desc.devices = !options_.headless;
        desc.recordFile = options_.recordFile;
        desc.replayFile = options_.replayFile;
        auto input = std::make_unique<InputModule>(desc);
        if (!input->Start(error)) return false;
        world_->AddModule(input.get());
        modules_.push_back(std::move(input));
    }
    // The UI takes pointer events right after input sampling and draws in a render overlay pass.
    {
        auto ui =
            std::make_unique<UiModule>(*world_, UiModule::Options{.draw = !options_.headless, .readDevices = true});
        world_->AddModule(ui.get());
        modules_.push_back(std::move(ui));
    }
    modules_.push_back(std::make_unique<PhysicsWorld>(*world_));
    {
        AudioModuleDesc desc;
        desc.device = options_.headless ? AudioModuleDesc::Device::None : AudioModuleDesc::Device::System;
        desc.assetDir = assets_->Dir();
        auto audio = std::make_unique<AudioModule>(desc);
        world_->AddModule(audio.get());
        modules_.push_back(std::move(audio));
    }
    {
        auto render =
            std::make_unique<RenderModule>(RenderOptions{.headless = options_.headless, .windowed = options_.windowed});
        if (!render->Open(error)) return false;
        world_->AddModule(render.get());
        modules_.push_back(std::move(render));
    }
    if (!world_->LoadSceneNow(options_.bootScene)) {
        error = "the scene data has no scene \"" + options_.bootScene + "\"";
        return false;
    }
    return true;
}

float Game::NextFrameTime() {
    if (options_.headless) return kHeadlessFrameTime;
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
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
    return Finish();
}

int Game::Finish() {
    // An output that was asked for and not written is a failed run, not a quiet success; every
    // such failure gives the same exit code.
    int code = 0;
    // At exit: the scene dump, then the screenshot of the last frame.
    if (!options_.dumpScene.empty()) {
        std::string error;
        bool ok;
        try {
            ok = DumpScene(*world_, options_.dumpScene, error);
        } catch (const std::exception& e) {
            ok = false;
            error = "cannot write the scene dump " + options_.dumpScene + ": " + e.what();
        }
        if (!ok) {
            log::Error(error);
            code = 1;
        }
    }
    if (!options_.screenshot.empty()) {
        std::string error = "the renderer is not running";
        RenderModule* render = RenderModule::Current();
        if (!render || !render->WriteScreenshot(options_.screenshot, error)) {
            log::Error("cannot write the screenshot \"" + options_.screenshot + "\": " + error);
            code = 1;
        }
    }
    // Then the saves. Progress is the game's most important output: a scripted run whose saves
    // failed has failed. (A player sees the notice on screen instead.)
    if (options_.headless && (Database::FailedSaves() > 0 || Database::SaveFailing())) {
        const int n = Database::FailedSaves();
        log::Error("saving failed in this run (" + std::to_string(n) + (n == 1 ? " failed save" : " failed saves") +
                   "): " + Database::SaveProblem());
        code = 1;
    }
    return code;
}

}  // namespace kal
