/*
 * Turns the program's arguments into an Options value and supplies the help text and the browser
 * defaults. ParseOptions walks the arguments once from left to right, starting from the defaults
 * in Options, and gives up at the first bad one with a reason in `error`. Numbers pass through
 * WholeNumber before they are stored, while paths are stored as typed. UsePageDefaults runs on the
 * parsed result, since it fills in only the directories and files the user left empty.
 */
#include "app/Options.h"

#include <charconv>
#include <cstdint>

#include "engine/platform/Clock.h"

#include "engine/platform/web/WebPage.h"

namespace kal {

namespace {
// A whole number for `flag` in plain decimal digits only: no sign, no spaces, nothing that
// saturates silently. False with a reason naming `what` otherwise.
bool WholeNumber(const std::string& flag, const char* what, const std::string& v, int64_t& out, std::string& error) {
    int64_t n = 0;
    const auto [end, fault] = std::from_chars(v.data(), v.data() + v.size(), n);
    // from_chars alone would take "-5" and would stop quietly at the "x" of "12x", so the digit
    // test covers both. A number too large, such as 9223372036854775808, shows up in `fault`.
    // `out` is left as it was on failure.
    if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos || fault != std::errc() ||
        end != v.data() + v.size()) {
        error = flag + " needs " + what + " (0 to 9223372036854775807), not \"" + v + "\"";
        return false;
    }
    out = n;
    return true;
}
}  // namespace

// Kept by hand beside the chain in ParseOptions: a new option has to be added in both places.
const char* UsageText() {
    return "Usage: kalvudrin [options]\n"
           "  --help                 show this text\n"
           "  --headless             no window, no graphics, no sound; fixed frame time\n"
           "  --windowed             play in a window instead of full screen\n"
           "  --fixed-step           a fixed frame time (1/60 s) with a window too\n"
           "  --frames N             stop after N frames\n"
           "  --data-dir DIR         where the save file and cache live\n"
           "  --settings FILE        settings file to use\n"
           "  --now \"YYYY-MM-DD HH:MM:SS\"  start the game's clock at this local time\n"
           "  --seed N               the same random numbers on every run\n"
           "  --screenshot PATH      write a PNG of the last frame\n"
           "  --record FILE          record every input event\n"
           "  --replay FILE          play recorded input instead of the devices\n"
           "  --dump-scene FILE      write the object tree as JSON at exit\n"
           "  --assets DIR           scene data directory\n"
           "  --record-sound FILE    write what the game plays as a WAV file at exit\n";
}

void UsePageDefaults(Options& o) {
    // Set whatever the command line said, unlike the two paths below.
    o.windowed = true;
    if (o.dataDir.empty()) o.dataDir = WebPage::kDataDir;
    if (o.settingsFile.empty()) o.settingsFile = WebPage::kSettingsFile;
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument whatever it looks like, even one starting with "--". Moving the
        // shared `i` keeps the loop from reading the value as an option: for "--frames 3", `i`
        // goes from 1 to 2 here and the loop goes on at 3.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on, so a bad option after --help is still an error.
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--windowed") {
            o.windowed = true;
        } else if (a == "--fixed-step") {
            o.fixedStep = true;
        } else if (a == "--frames") {
            // Since no sign is accepted, the default of -1 can only mean that no limit was given;
            // 0 ends Game::Run before its first frame.
            if (!value(v) || !WholeNumber(a, "a whole number of frames", v, o.frames, error)) return std::nullopt;
        } else if (a == "--seed") {
            if (!value(v) || !WholeNumber(a, "a whole number", v, o.seed, error)) return std::nullopt;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--settings") {
            if (!value(o.settingsFile)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--record") {
            if (!value(o.recordFile)) return std::nullopt;
        } else if (a == "--replay") {
            if (!value(o.replayFile)) return std::nullopt;
        } else if (a == "--dump-scene") {
            if (!value(o.dumpScene)) return std::nullopt;
        } else if (a == "--now") {
            if (!value(o.now)) return std::nullopt;
            // Parsed only to reject a bad time early; `t` is dropped and the text itself stays in
            // `o.now`.
            LocalTime t;
            std::string why;
            if (!Clock::Parse(o.now, t, why)) {
                error = "--now: " + why;
                return std::nullopt;
            }
        } else if (a == "--assets") {
            if (!value(o.assetDir)) return std::nullopt;
        } else if (a == "--record-sound") {
            if (!value(o.recordSound)) return std::nullopt;
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace kal
