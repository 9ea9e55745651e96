// Opening a web address in the device's browser. Only http and https addresses are opened, and
// they go to SDL's opener, never through a shell. One file of the game's own (a picture it has
// just saved) can be opened with the desktop's viewer through OpenFile; no other file address is.
#pragma once

#include <functional>
#include <string>

namespace kal::Browser {

// True if the address was handed to the opener. False (nothing opened) for an address that is not
// a plain http or https address. Note that the platform gives no word on whether a browser
// actually showed the page.
bool OpenUrl(const std::string& url);
// Opens an existing regular file with the desktop's viewer for its kind, through a file address
// made here from the path (every byte but letters, digits, "-._~/" percent-encoded). False, with
// nothing opened, when the path is not an existing regular file.
bool OpenFile(const std::string& path);
// The file address of an absolute path, as OpenFile hands it to the opener.
std::string FileAddress(const std::string& absolutePath);
// True for an http or https address with a host and no spaces or control characters.
bool IsWebAddress(const std::string& url);
// Tests replace the opener to see what would have been opened; an empty function restores SDL's.
void SetOpener(std::function<void(const std::string&)> opener);

}  // namespace kal::Browser
