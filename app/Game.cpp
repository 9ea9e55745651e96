#include "app/Game.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Random.h"
#include "engine/render/Camera.h"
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
    // Every sound, also those the game plays by name, so a broken file stops the start with its name.
    if (!LoadAllClips(assets_->Dir(), error)) return false;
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
        using D = AudioModuleDesc::Device;
        const bool loopback = options_.loopbackAudio || !options_.recordSound.empty();
        desc.device = loopback ? D::Loopback : options_.headless ? D::None : D::System;
        desc.loopbackRate = kSoundRecordingRate;
        desc.assetDir = assets_->Dir();
        auto audio = std::make_unique<AudioModule>(desc);
        // The player hears from the camera that shows the picture.
        audio->SetListenerProvider([](Vec3& position, Quat& rotation) {
            Camera* c = Camera::Main();
            if (!c) return false;
            position = c->transform->Position();
            rotation = c->transform->Rotation();
            return true;
        });
        world_->AddModule(audio.get());
        modules_.push_back(std::move(audio));
    }
    {
        // A copy of each frame is kept only when one is to be read back or written out at the end.
        auto render = std::make_unique<RenderModule>(
            RenderOptions{.headless = options_.headless,
                          .windowed = options_.windowed,
                          .keepFrame = options_.keepFrames || !options_.screenshot.empty()});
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
    if (options_.headless || options_.fixedStep) return kHeadlessFrameTime;
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const float dt = lastTicks_ < 0 ? kHeadlessFrameTime : static_cast<float>(now - lastTicks_);
    lastTicks_ = now;
    return dt;
}

void Game::Frame() {
    const float dt = NextFrameTime();
    world_->Step(dt);
    ++frames_;
    if (options_.loopbackAudio || !options_.recordSound.empty()) RecordSound(dt);
}

void Game::RecordSound(float dt) {
    AudioModule* audio = AudioModule::Current();
    if (!audio) return;
    soundDue_ += double(dt) * kSoundRecordingRate;
    const int n = static_cast<int>(soundDue_);
    soundDue_ -= n;
    const std::vector<float> mix = audio->RenderLoopback(n);
    recording_.insert(recording_.end(), mix.begin(), mix.end());
}

bool Game::WriteSoundRecording(const std::string& path, std::string& error) const {
    std::vector<uint8_t> wav;
    auto put = [&wav](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto tag = [&wav](const char* t) { wav.insert(wav.end(), t, t + 4); };
    const auto dataBytes = static_cast<uint32_t>(recording_.size() * 2);
    tag("RIFF");
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(kSoundRecordingRate, 4);
    put(kSoundRecordingRate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(dataBytes, 4);
    // Full scale is kept as it is: a recording shows clipping rather than hiding it.
    for (float v : recording_)
        put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))), 2);
    std::ofstream out(path, std::ios::binary);
    if (!out || !out.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size())))
        return error = "cannot write " + path, false;
    return true;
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
    // At exit: the sound recording, the scene dump, then the screenshot of the last frame.
    if (!options_.recordSound.empty()) {
        std::string error;
        if (!WriteSoundRecording(options_.recordSound, error)) {
            log::Error(error);
            code = 1;
        }
    }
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
