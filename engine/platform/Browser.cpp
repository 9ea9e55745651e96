#include "engine/platform/Browser.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebPage.h"
#endif

namespace kal::Browser {
namespace {
std::function<void(const std::string&)> opener;

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

bool IsWebAddress(const std::string& url) {
    size_t hostStart;
    if (StartsWithNoCase(url, "https://")) hostStart = 8;
    else if (StartsWithNoCase(url, "http://")) hostStart = 7;
    else return false;
    if (url.size() <= hostStart || url[hostStart] == '/') return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

bool OpenUrl(const std::string& url) {
    if (!IsWebAddress(url)) {
        log::Warn("not opening \"" + url + "\": only http and https addresses are opened");
        return false;
    }
    if (opener) {
        opener(url);
        return true;
    }
#ifdef __EMSCRIPTEN__
    WebPage::OpenTab(url);
    return true;
#endif
    if (SDL_OpenURL(url.c_str()) != 0) log::Warn(std::string("cannot open a browser: ") + SDL_GetError());
    return true;
}

std::string FileAddress(const std::string& absolutePath) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (const char c : absolutePath) {
        const auto u = static_cast<unsigned char>(c);
        const bool letterOrDigit = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (letterOrDigit || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

bool OpenFile(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec || !std::filesystem::is_regular_file(full, ec)) {
        log::Warn("not opening \"" + path + "\": no such file");
        return false;
    }
    const std::string address = FileAddress(full.lexically_normal().string());
    if (opener) {
        opener(address);
        return true;
    }
    if (SDL_OpenURL(address.c_str()) != 0) log::Warn(std::string("cannot open a viewer: ") + SDL_GetError());
    return true;
}

void SetOpener(std::function<void(const std::string&)> o) { opener = std::move(o); }

}  // namespace kal::Browser
