#include <cstdio>
#include <memory>

#include "app/Game.h"
#include "engine/platform/MainLoop.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = kal::ParseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "kalvudrin: %s\n\n%s", error.c_str(), kal::UsageText());
        return 2;
    }
    if (options->help) {
        std::fputs(kal::UsageText(), stdout);
        return 0;
    }
    // On a page the browser drives the frames; a headless run there (the node test) still loops.
    const bool page = kal::MainLoopIsDrivenByThePage() && !options->headless;
    if (page) kal::UsePageDefaults(*options);
    auto game = std::make_unique<kal::Game>(*options);
    if (!game->Start(error)) {
        std::fprintf(stderr, "kalvudrin: cannot start: %s\n", error.c_str());
        return 1;
    }
    if (page) {
        // The game lives as long as the page.
        kal::RunMainLoop([g = game.release()] {
            g->Frame();
            return !g->GetWorld().QuitRequested();
        });
        return 0;
    }
    return game->Run();
}
