/*
 * Keeps the preferences as texts in a map, mirrored to one JSON object on disk. Open fixes the
 * path and fills the map; the getters read only the map and convert numbers on demand. SetInt and
 * SetFloat go through SetString, which rewrites the whole file. A change made before Open
 * therefore stays in memory, and is dropped when Open clears the map.
 */
#include "engine/platform/Preferences.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/platform/FileIo.h"

namespace kal {

Preferences& Preferences::Current() {
    static Preferences prefs;
    return prefs;
}

void Preferences::Open(const std::string& dir) {
    file_ = dir + "/Preferences.json";
    values_.clear();
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    std::string error;
    auto bytes = FileIo::ReadAll(file_, error, 1 << 20);
    try {
        // A failed read joins the parse and type errors in the one handler below, which discards
        // whatever entries were already taken in.
        if (!bytes) throw std::runtime_error(error);
        const auto j = ParseJsonText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        if (!j.is_object()) throw std::runtime_error("not a JSON object");
        for (const auto& [k, v] : j.items()) {
            if (!v.is_string()) throw std::runtime_error("the value of \"" + k + "\" is not a text");
            values_[k] = v.get<std::string>();
        }
    } catch (const std::exception& e) {
        values_.clear();
        log::Warn("the preferences file " + file_ + " is unreadable (" + e.what() + "); starting empty");
        // Moving the bad file away keeps the next Write from replacing it; a failed rename is
        // ignored.
        std::filesystem::rename(file_, file_ + ".unreadable", ec);
    }
}

bool Preferences::HasKey(const std::string& key) const { return values_.count(key) != 0; }

std::string Preferences::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

int Preferences::GetInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    try {
        size_t used = 0;
        const int v = std::stoi(it->second, &used);
        // The number must use up the whole text: "12abc" stops after 2 of 5 characters and gives
        // the fallback, as an out-of-range value does through the exception.
        return used == it->second.size() ? v : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

float Preferences::GetFloat(const std::string& key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    try {
        size_t used = 0;
        const float v = std::stof(it->second, &used);
        return used == it->second.size() ? v : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
    Write();
}

void Preferences::SetInt(const std::string& key, int value) { SetString(key, std::to_string(value)); }

void Preferences::SetFloat(const std::string& key, float value) {
    char buf[32];
    // Nine significant digits are enough to read back the same float: 0.1f is stored as
    // "0.100000001".
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
    SetString(key, buf);
}

void Preferences::DeleteAll() {
    values_.clear();
    if (!file_.empty()) {
        std::error_code ec;
        std::filesystem::remove(file_, ec);
    }
}

void Preferences::Write() {
    if (file_.empty()) return;  // no data directory yet: kept in memory
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : values_) j[k] = v;
    // Bytes that are not valid UTF-8 are written as replacement characters; the default handler
    // would throw out of the setter.
    const std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string error;
    if (!FileIo::WriteAtomically(file_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error))
        log::Warn("cannot write the preferences: " + error);
}

}  // namespace kal
