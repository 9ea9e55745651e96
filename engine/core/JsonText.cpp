/*
 * Parsing runs with a callback that watches nesting, and both a depth overrun and a library error
 * leave as JsonTextError.
 */
#include "engine/core/JsonText.h"

namespace kal {

std::string JsonReason(const std::exception& e) {
    std::string s = e.what();
    // "[json.exception.parse_error.101] parse error" becomes "parse error"; text without the
    // prefix passes unchanged.
    if (s.rfind("[json.exception.", 0) == 0) {
        const size_t close = s.find("] ");
        if (close != std::string::npos) s.erase(0, close + 2);
    }
    return s;
}

nlohmann::json ParseJsonText(std::string_view text, int maxNesting) {
    struct TooDeep {};
    try {
        return nlohmann::json::parse(text,
                                     [maxNesting](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
                                         const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                                                            event == nlohmann::json::parse_event_t::array_start;
                                         // The parser reports the outermost container at depth 0,
                                         // so a cap of 2 accepts [[1]] and stops at the third
                                         // opening bracket, before the deeper tree is built.
                                         if (opens && depth >= maxNesting) throw TooDeep{};
                                         return true;
                                     });
    } catch (const TooDeep&) {
        throw JsonTextError("arrays and objects nest deeper than " + std::to_string(maxNesting) + " levels");
    } catch (const nlohmann::json::exception& e) {
        throw JsonTextError(JsonReason(e));
    }
}

}  // namespace kal
