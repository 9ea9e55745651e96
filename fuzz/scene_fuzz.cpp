// Scene data: any text is a template (then built, run for a frame and torn down) or a scene, or
// is refused with AssetError naming the file.
#include <cstdlib>

#include "FuzzTarget.h"
#include "app/Game.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        kal::RegisterAllComponents();
        kal::log::SetQuiet(true);
        return true;
    }();
    (void)ready;
    const std::string text = kal::fuzz::Text(data, size);
    kal::World world;
    kal::Assets assets("<memory>");
    world.SetAssets(&assets);
    try {
        const kal::Template& t = assets.AddTemplate(text, "fuzz.json");
        world.Instantiate(t);
        world.Step(1.0f / 60.0f);
    } catch (const kal::AssetError& e) {
        if (std::string(e.what()).rfind("fuzz.json: ", 0) != 0) std::abort();
    }
    try {
        assets.AddScene(text, "fuzz.json");
    } catch (const kal::AssetError& e) {
        if (std::string(e.what()).rfind("fuzz.json: ", 0) != 0) std::abort();
    }
    return 0;
}
