// Reading JSON text that comes from outside the program (scene data, settings, downloads, the
// preferences file). Every fault of the text comes back as one error with a readable reason:
// bad syntax, invalid UTF-8, a number beyond the range of a double (1e999) and nesting deeper
// than a cap (which would otherwise exhaust the stack of whoever walks or copies the tree).
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kal {

struct JsonTextError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Arrays and objects inside each other, the outermost counting as 1.
constexpr int kMaxJsonNesting = 256;

// Parses `text`; throws JsonTextError with the reason (no file name: callers add theirs).
nlohmann::json ParseJsonText(std::string_view text, int maxNesting = kMaxJsonNesting);
// The reason of a JSON library error without its "[json.exception.x.n] " prefix.
std::string JsonReason(const std::exception& e);

}  // namespace kal
