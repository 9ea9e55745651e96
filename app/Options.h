// The command line of the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kal {

struct Options {
    bool help = false;
    bool headless = false;   // no window, no GL, no audio device, fixed frame time
    bool windowed = false;   // overrides the game's full-screen request
    bool fixedStep = false;  // a fixed frame time with a window too: pictures that do not depend on the machine's speed
    int64_t frames = -1;     // stop after this many frames (exit 0); -1 runs until quit
    std::string dataDir;     // per-user data directory; empty: the platform default
    std::string settingsFile;  // settings file; empty: the default in the data directory
    std::string screenshot;    // PNG of the last frame
    bool keepFrames = false;   // a copy of each frame for reading back (tests); on with `screenshot`
    std::string recordFile;    // input events written here
    std::string replayFile;    // input events read from here instead of the devices
    std::string dumpScene;     // object tree written here as JSON at exit
    std::string now;           // "YYYY-MM-DD HH:MM:SS": the game's clock starts here
    int64_t seed = -1;         // seed of the game's random numbers; -1: a different one each run
    std::string assetDir;      // scene data; empty: the default
    std::string bootScene = "Boot";
    // The mix written here as a mono 16-bit WAV at exit, rendered through OpenAL's loopback device
    // frame by frame (works headless, and then runs faster than real time).
    std::string recordSound;
    // Tests: the loopback device instead of the system's (or none when headless); the mix of every
    // frame is kept in memory (Game::SoundRecording).
    bool loopbackAudio = false;
};

// Parses argv. On a bad command line returns nullopt and writes the reason to `error`.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
const char* UsageText();
// In a browser page: the page owns the canvas's size (full screen comes on the first tap), the
// data directory is the one kept in IndexedDB, the settings are the ones in the data package.
void UsePageDefaults(Options& options);

}  // namespace kal
