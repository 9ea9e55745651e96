// The UI engine module: lays out canvases, feeds pointer events from the input devices to the
// EventSystem, and draws every canvas in a render overlay pass (headless: no drawing, everything
// else works as data).
//
// The app adds it right after the input module, so pointer events are routed at the start of
// the frame, before the components' Update. Tests make one on a bare World:
//
//     UiModule ui(h.world, UiModule::Options{.draw = false, .readDevices = false});
//     ui.SetWindowSize(1280, 720);
//     ui.Events().PointerDown(0, {100, 100});
#pragma once

#include <memory>
#include <set>

#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"

namespace kal {

class UiRenderer;

class UiModule : public EngineModule {
public:
    struct Options {
        bool draw = true;         // register a render overlay pass (needs the render module's GL)
        bool readDevices = true;  // feed pointers from engine/input's touches
    };
    UiModule(World& world, Options options);
    ~UiModule() override;

    static UiModule* Current();

    EventSystem& Events() { return events_; }
    // The window size the canvases lay out against: the render module's Screen unless set here.
    void SetWindowSize(int width, int height);
    int WindowWidth() const;
    int WindowHeight() const;

    void BeginFrame() override;

    // Draws every canvas now into the current GL framebuffer of the given size (the overlay pass
    // calls this; benchmarks and tests may too). Needs a current GL context.
    void Draw(int windowWidth, int windowHeight);
    // Number of quads the last Draw submitted (images plus glyphs).
    int LastQuadCount() const;

private:
    void FeedFromDevices();
    World& world_;
    Options options_;
    EventSystem events_;
    std::unique_ptr<UiRenderer> renderer_;
    std::set<int> devicePointers_;
    int overrideWidth_ = 0, overrideHeight_ = 0;
    int overlayHandle_ = -1;
    bool overlayAdded_ = false;
};

}  // namespace kal
