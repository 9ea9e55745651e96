// What the browser build asks of its page. The data directory is a folder of the browser's file
// system backed by IndexedDB (mounted and read back by the page's start-up, pre.js); files
// written there last across reloads only once they are copied to IndexedDB.
#pragma once

#include <string>

namespace kal::WebPage {

// Where the data directory lives in the browser's file system.
inline constexpr const char* kDataDir = "/kalvudrin";
// The settings file shipped in the data package.
inline constexpr const char* kSettingsFile = "/web/Settings.json";

// Copies the data directory to IndexedDB in the background (a copy asked for while one runs
// follows it). Does nothing outside a browser.
void PersistData();

// Opens `url` (already checked to be http or https) in a new tab that gets no handle on the
// game's page.
void OpenTab(const std::string& url);

}  // namespace kal::WebPage
