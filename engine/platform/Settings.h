// The game's settings file: the values that are configuration rather than scene data (the
// advertising identifier, the catalogue address, picture and social page addresses).
//
// The file is a JSON object; every key is optional and a missing key keeps its default:
//   { "adsGameId": "1234567", "adsTestMode": true,
//     "catalogueUrl": "https://.../OutdoorDatabase",   (default: the shipped file:// catalogue)
//     "vehiclePictureUrls": ["https://.../MT0001.jpg", ... six addresses, "" for none],
//     "socialUrls": { "instagram": "...", "facebook": "...", "youtube": "...",
//                     "twitter": "...", "tiktok": "..." } }
// Unknown keys are errors, so a misspelt key does not go unnoticed.
#pragma once

#include <array>
#include <string>

namespace kal {

struct Settings {
    // The advertising service's game identifier (seven decimal digits). The default is a test
    // identifier that never earns anything; a release build's settings file names the real one.
    std::string adsGameId = "0000000";
    bool adsTestMode = true;
    // The billboard catalogue; its last path part must be "OutdoorDatabase". A file:// address
    // is accepted here only (for a catalogue kept on the device). The default is the catalogue
    // shipped with the game, so that the billboards turn on a device that never went online; a
    // settings file names a web address to have them downloaded.
    std::string catalogueUrl = ShippedCatalogueUrl();
    // One picture address per stock index 0-5, opened by the purchase panel's share action. An
    // empty address (the default) is not configured: sharing then saves the game's own picture of
    // the vehicle in the data directory and opens that file.
    std::array<std::string, 6> vehiclePictureUrls = {};
    std::string instagramUrl = "https://www.instagram.com/tobrelgames";
    std::string facebookUrl = "https://www.facebook.com/tobrelgames";
    std::string youtubeUrl = "https://www.youtube.com/@tobrelgames";
    std::string twitterUrl = "https://twitter.com/tobrelgames";
    std::string tiktokUrl = "https://www.tiktok.com/@tobrelgames";

    // The settings in force (defaults until the app loads a file).
    static Settings& Current();
    // The file:// address of the catalogue in the asset directory: billboards/OutdoorDatabase,
    // with its posters beside it.
    static std::string ShippedCatalogueUrl();
};

// Reads a settings file over the defaults. False with an error naming the file and the key on a
// malformed file (bad JSON, unknown key, wrong value type, bad address); `out` is then unchanged.
bool LoadSettings(const std::string& file, Settings& out, std::string& error);
// Parses settings text; `source` names it in errors.
bool ParseSettings(const std::string& text, const std::string& source, Settings& out, std::string& error);

}  // namespace kal
