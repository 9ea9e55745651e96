/*
 * Decides whether an address may leave the program and passes it to one opener. OpenUrl admits
 * what IsWebAddress accepts, while OpenFile checks that a path is an existing regular file and
 * builds the address itself with FileAddress. Both look first at the shared opener function, so a
 * replacement set through SetOpener receives addresses that have already been checked. With no
 * replacement, the address goes to the web page or to SDL, whose failure is logged but doesn't
 * change the result.
 */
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

// Lowers the characters of s but not those of the prefix, so the prefix must be written in lower
// case.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// The host of "scheme://[user@]host[:port]/...": what lies between the user part and the port.
bool HasHost(const std::string& url, size_t authorityStart) {
    const size_t end = std::min(url.find_first_of("/?#", authorityStart), url.size());
    std::string authority = url.substr(authorityStart, end - authorityStart);
    // The last @ ends the user part, so "a@b@host" leaves "host".
    if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    std::string port;
    if (!authority.empty() && authority[0] == '[') {  // an IPv6 address
        const size_t close = authority.find(']');
        // A missing bracket or the empty "[]" gives no host.
        if (close == std::string::npos || close == 1) return false;
        port = authority.substr(close + 1);
        if (!port.empty() && port[0] != ':') return false;
    } else {
        const size_t colon = authority.find(':');
        if (colon == 0 || authority.empty()) return false;
        if (colon != std::string::npos) port = authority.substr(colon);
    }
    // The port still carries its colon, so a bare "host:" has size 1 and fails, while "host:80"
    // passes.
    return port.empty() || (port.size() > 1 && port.find_first_not_of("0123456789", 1) == std::string::npos);
}

}  // namespace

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
        // The unsigned value keeps the shifts below within the 16 hex digits; a space, 0x20,
        // becomes %20.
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

bool IsWebAddress(const std::string& url) {
    size_t authorityStart;
    if (StartsWithNoCase(url, "https://")) authorityStart = 8;
    else if (StartsWithNoCase(url, "http://")) authorityStart = 7;
    else return false;
    // Compared as unsigned, since bytes of 0x80 and above could otherwise be negative and count as
    // control characters.
    const bool plain = std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
    return plain && HasHost(url, authorityStart);
}

}  // namespace kal::Browser
