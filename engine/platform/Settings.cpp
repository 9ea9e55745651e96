/*
 * Turns JSON text into a Settings value, refusing the whole text at the first unknown key or
 * ill-formed value. LoadSettings reads a file and passes its text to ParseSettings, which parses
 * it and hands the object to Apply. The checkers Apply calls either return the value or throw a
 * Bad, which ParseSettings turns into a message naming the source and the key. Settings::Current
 * holds the shared copy; loading does not touch it, so the caller assigns it after success.
 */
#include "engine/platform/Settings.h"

#include <cctype>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/JsonText.h"
#include "engine/platform/Browser.h"
#include "engine/platform/FileIo.h"

namespace kal {
namespace {

struct Bad {
    std::string key, what;
};

std::string Text(const nlohmann::json& v, const std::string& key) {
    if (!v.is_string()) throw Bad{key, "is not a text"};
    return v.get<std::string>();
}

std::string WebAddress(const nlohmann::json& v, const std::string& key) {
    std::string s = Text(v, key);
    if (!Browser::IsWebAddress(s)) throw Bad{key, "is not an http or https address"};
    return s;
}

std::string CatalogueAddress(const nlohmann::json& v, const std::string& key) {
    std::string s = Text(v, key);
    const bool file = s.rfind("file:///", 0) == 0;
    if (!file && !Browser::IsWebAddress(s)) throw Bad{key, "is not an http, https or file:/// address"};
    // Only the part after the last slash is compared, so a trailing slash or a query fails too:
    // ".../OutdoorDatabase/" leaves an empty name.
    const size_t slash = s.find_last_of('/');
    if (s.substr(slash + 1) != "OutdoorDatabase") throw Bad{key, "does not end in \"/OutdoorDatabase\""};
    return s;
}

void ApplySocial(const nlohmann::json& j, Settings& s) {
    if (!j.is_object()) throw Bad{"socialUrls", "is not an object"};
    for (const auto& [k, v] : j.items()) {
        const std::string key = "socialUrls." + k;
        if (k == "instagram") s.instagramUrl = WebAddress(v, key);
        else if (k == "facebook") s.facebookUrl = WebAddress(v, key);
        else if (k == "youtube") s.youtubeUrl = WebAddress(v, key);
        else if (k == "twitter") s.twitterUrl = WebAddress(v, key);
        else if (k == "tiktok") s.tiktokUrl = WebAddress(v, key);
        else throw Bad{key, "is not a known setting"};
    }
}

void Apply(const nlohmann::json& j, Settings& s) {
    for (const auto& [k, v] : j.items()) {
        if (k == "adsGameId") {
            s.adsGameId = Text(v, k);
            const bool digits =
                s.adsGameId.size() == 7 && s.adsGameId.find_first_not_of("0123456789") == std::string::npos;
            if (!digits) throw Bad{k, "is not seven decimal digits"};
        } else if (k == "adsTestMode") {
            if (!v.is_boolean()) throw Bad{k, "is not true or false"};
            s.adsTestMode = v.get<bool>();
        } else if (k == "catalogueUrl") {
            s.catalogueUrl = CatalogueAddress(v, k);
        } else if (k == "vehiclePictureUrls") {
            if (!v.is_array() || v.size() != s.vehiclePictureUrls.size())
                throw Bad{k, "is not an array of six addresses"};
            for (size_t i = 0; i < v.size(); ++i) {
                const std::string key = k + "[" + std::to_string(i) + "]";
                // An empty text is allowed here and means no address for that slot; the array must
                // still have its full length, so positions never shift.
                const bool none = v[i].is_string() && v[i].get<std::string>().empty();
                s.vehiclePictureUrls[i] = none ? std::string() : WebAddress(v[i], key);
            }
        } else if (k == "socialUrls") {
            ApplySocial(v, s);
        } else {
            // An unknown key is an error, so a misspelt name is reported instead of being silently
            // ignored.
            throw Bad{k, "is not a known setting"};
        }
    }
}

}  // namespace

std::string Settings::ShippedCatalogueUrl() {
    std::error_code ec;
    std::filesystem::path file = std::filesystem::absolute(Assets::DefaultDir(), ec) / "billboards" / "OutdoorDatabase";
    // Letters, digits and "/-._~" go as they are; every other byte is escaped (a space in a folder
    // name, an accent), so the address stays one plain URL.
    static const char* const hex = "0123456789ABCDEF";
    std::string url = "file://";
    // Read as unsigned, bytes above 127 stay non-negative, which both isalnum and the hex index
    // need.
    for (const unsigned char c : file.lexically_normal().string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            // The high four bits pick the first digit and the low four the second: a space, 0x20,
            // becomes "%20".
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

Settings& Settings::Current() {
    static Settings settings;
    return settings;
}

bool ParseSettings(const std::string& text, const std::string& source, Settings& out, std::string& error) {
    nlohmann::json j;
    try {
        j = ParseJsonText(text);
    } catch (const JsonTextError& e) {
        error = source + ": not valid JSON (" + e.what() + ")";
        return false;
    }
    if (!j.is_object()) {
        error = source + ": the settings must be a JSON object";
        return false;
    }
    // Apply works on a copy, so a text that fails halfway leaves the caller's settings as they
    // were, and keys the text omits keep the values they already had.
    Settings s = out;
    try {
        Apply(j, s);
    } catch (const Bad& b) {
        error = source + ": setting \"" + b.key + "\" " + b.what;
        return false;
    }
    out = s;
    return true;
}

bool LoadSettings(const std::string& file, Settings& out, std::string& error) {
    auto bytes = FileIo::ReadAll(file, error, 1 << 20);
    if (!bytes) {
        error = "cannot read the settings file " + file;
        return false;
    }
    return ParseSettings(std::string(bytes->begin(), bytes->end()), file, out, error);
}

}  // namespace kal
