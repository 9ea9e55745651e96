#include <cstdio>
#include <exception>

#include "app/Game.h"

namespace {

int Main(int argc, char** argv) {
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
    kal::Game game(*options);
    if (!game.Start(error)) {
        std::fprintf(stderr, "kalvudrin: cannot start: %s\n", error.c_str());
        return 1;
    }
    return game.Run();
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever escapes the game ends the program with a readable reason and exit code 1, not an
    // abort.
    try {
        return Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kalvudrin: stopped by an unexpected error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "kalvudrin: stopped by an unexpected error\n");
    }
    return 1;
}
