/*
 * Write prints one "[level] text" line unless the quiet flag is set, and Error counts before
 * calling it. Flag and counter are atomic because threads may share them.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>

namespace kal::log {

static std::atomic<bool> quietFlag{false};
static std::atomic<int> errors{0};

static void Write(const char* level, const std::string& text) {
    if (quietFlag) return;
    std::fprintf(stderr, "[%s] %s\n", level, text.c_str());
}

void Info(const std::string& text) { Write("info", text); }
void Warn(const std::string& text) { Write("warn", text); }
void Error(const std::string& text) {
    ++errors;
    Write("error", text);
}
void SetQuiet(bool quiet) { quietFlag = quiet; }
int ErrorCount() { return errors; }

}  // namespace kal::log
