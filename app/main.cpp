#include <cstdio>
#include <exception>
#include <memory>

#include "app/Game.h"
#include "engine/platform/MainLoop.h"

namespace {

// Starts the game and runs it; on a page the game is handed out in `pageGame` instead, for the
// browser to drive.
int Main(int argc, char** argv, std::unique_ptr<kal::Game>& pageGame) {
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
        pageGame = std::move(game);
        return 0;
    }
    return game->Run();
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever escapes the game ends the program with a readable reason and exit code 1, not an
    // abort.
    std::unique_ptr<kal::Game> pageGame;
    try {
        const int code = Main(argc, argv, pageGame);
        if (!pageGame) return code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kalvudrin: stopped by an unexpected error: %s\n", e.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "kalvudrin: stopped by an unexpected error\n");
        return 1;
    }
    // The game lives as long as the page. Outside the try: the browser's loop leaves main its own way.
    kal::RunMainLoop([g = pageGame.release()] {
        g->Frame();
        return !g->GetWorld().QuitRequested();
    });
    return 0;
}
