// The audio module's work on the frame thread: EndFrame with twenty sources playing (the budget
// is 0.1 ms a frame), on OpenAL's loopback device so that every OpenAL call is real. Mixing and
// stream decoding are not on the frame thread and are not measured here.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace kal {
namespace {

ClipPtr Hum() {
    std::string error;
    static ClipPtr c = SynthesizeClip(
        Json{{"duration", 1.0}, {"loop", true}, {"layers", Json::array({{{"wave", "saw"}, {"frequency", 110}}})}},
        "hum", error);
    return c;
}

// Twenty looping sources: the ridden engine's two, a squeal, beds and the world's placed sounds.
// `moving`: every source moves and changes volume and pitch each frame (the worst case);
// otherwise they only play on.
void Frame(benchmark::State& state, AudioModuleDesc::Device device, bool moving, bool spatial) {
    RegisterAudioComponents();
    World world;
    AudioModuleDesc desc;
    desc.device = device;
    AudioModule audio(desc);
    world.AddModule(&audio);
    std::string error;
    ClipPtr bed = LoadClip(Assets::DefaultDir(), "AmbientDay", error);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 20; ++i) {
        GameObject* go = world.CreateObject("S" + std::to_string(i));
        go->transform.SetPosition(Vec3(float(i) * 3, 0, 10));
        auto* s = go->AddComponent<AudioSource>();
        s->SetClip(i < 2 && bed ? bed : Hum());
        s->loop = true;
        s->spatial = spatial;
        s->volume = 0.5f;
        s->Play();
        sources.push_back(s);
    }
    int frame = 0;
    for (auto _ : state) {
        if (moving) {
            ++frame;
            for (size_t i = 0; i < sources.size(); ++i) {
                AudioSource* s = sources[i];
                s->transform->SetPosition(Vec3(float(i) * 3 + std::sin(frame * 0.05f) * 4, 0, 10 + frame % 30));
                s->volume = 0.5f + 0.4f * std::sin(frame * 0.1f + float(i));
                s->pitch = 1.0f + 0.5f * std::sin(frame * 0.07f + float(i));
            }
            audio.SetListener(Vec3(std::sin(frame * 0.01f) * 10, 1, 0), Quat(1, 0, 0, 0));
        }
        audio.EndFrame();
    }
    state.counters["sources"] = 20;
    world.DestroyAll();
    world.RemoveModule(&audio);
}

void EndFrame20SourcesMovingSpatial(benchmark::State& s) { Frame(s, AudioModuleDesc::Device::Loopback, true, true); }
void EndFrame20SourcesMovingPlain(benchmark::State& s) { Frame(s, AudioModuleDesc::Device::Loopback, true, false); }
void EndFrame20SourcesSteady(benchmark::State& s) { Frame(s, AudioModuleDesc::Device::Loopback, false, true); }
void EndFrame20SourcesNoDevice(benchmark::State& s) { Frame(s, AudioModuleDesc::Device::None, true, true); }
BENCHMARK(EndFrame20SourcesMovingSpatial)->Unit(benchmark::kMicrosecond);
BENCHMARK(EndFrame20SourcesMovingPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(EndFrame20SourcesSteady)->Unit(benchmark::kMicrosecond);
BENCHMARK(EndFrame20SourcesNoDevice)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kal

BENCHMARK_MAIN();
