#include <cstdio>

#include "app/Game.h"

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
    kal::Game game(*options);
    if (!game.Start(error)) {
        std::fprintf(stderr, "kalvudrin: cannot start: %s\n", error.c_str());
        return 1;
    }
    return game.Run();
}
