// The billboard catalogue: the addresses of the pictures, in showing order. Downloaded as JSON
// ({"images": [...]}) and cached in the picture cache in the binary object format.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/Nrbf.h"

namespace kal {

struct OutdoorDatabase {
    std::vector<std::string> images;  // full picture addresses; the part after the last "/" names the file

    bool operator==(const OutdoorDatabase&) const = default;

    // The class OutdoorDatabase as the cache file holds it (one member `images`, a List<string>).
    static const nrbf::Schema& Schema();
    static std::vector<uint8_t> Write(const OutdoorDatabase& db);
    // Throws nrbf::Error on anything but an OutdoorDatabase graph.
    static OutdoorDatabase Read(std::span<const uint8_t> bytes);
    // Maps the downloaded catalogue text; throws JsonMapError when it is not a JSON object or
    // "images" is not an array of strings. Unknown members are ignored.
    static OutdoorDatabase FromJson(const std::string& json);
};

}  // namespace kal
