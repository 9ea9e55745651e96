// The file:// rule both web clients (libcurl on the desktop, the browser's fetch on a page) share.
#include <cctype>
#include <string>

#include "engine/platform/WebClient.h"

namespace kal {

namespace {

// A plain file name: letters, digits, ".", "-" and "_", not starting with "." (so never "." or
// ".."), and no longer than a file name may be.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name[0] == '.') return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

bool IsFileScheme(const std::string& url) {
    static const std::string scheme = "file://";
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

}  // namespace

void WebClient::AllowFileUrl(const std::string& url) { allowedFileUrl_ = url; }

bool WebClient::IsAllowedFileUrl(const std::string& url) const {
    if (allowedFileUrl_.empty() || !IsFileScheme(url)) return false;
    if (url == allowedFileUrl_) return true;
    const size_t slash = allowedFileUrl_.find_last_of('/');
    const std::string folder = allowedFileUrl_.substr(0, slash + 1);
    return url.size() > folder.size() && url.compare(0, folder.size(), folder) == 0 &&
           IsPlainFileName(url.substr(folder.size()));
}

}  // namespace kal
