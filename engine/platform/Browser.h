// Opening a web address in the device's browser. Only http and https addresses are opened, and
// they go to SDL's opener, never through a shell.
#pragma once

#include <functional>
#include <string>

namespace kal::Browser {

// True if the address was handed to the opener. False (nothing opened) for an address that is not
// a plain http or https address. Note that the platform gives no word on whether a browser
// actually showed the page.
bool OpenUrl(const std::string& url);
// True for an http or https address with a host and no spaces or control characters.
bool IsWebAddress(const std::string& url);
// Tests replace the opener to see what would have been opened; an empty function restores SDL's.
void SetOpener(std::function<void(const std::string&)> opener);

}  // namespace kal::Browser
