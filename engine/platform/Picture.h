// Pictures: decoding PNG and JPEG (told apart by content, not by name) into RGBA8, and encoding
// PNG. Every input is treated as untrusted: dimensions and memory are checked against limits
// before any pixel is decoded, and a corrupt, truncated or oversized picture is an error.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kal {

// Rows top to bottom, 4 bytes per pixel (red, green, blue, alpha), no padding.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

struct PictureLimits {
    int maxWidth = 8192;
    int maxHeight = 8192;
    int64_t maxPixels = 4096LL * 4096LL;  // 64 MB of RGBA
};

// Decodes a PNG or JPEG. False with a readable reason in `error` on any fault; `out` is then empty.
bool DecodePicture(std::span<const uint8_t> bytes, Picture& out, std::string& error, const PictureLimits& limits = {});
// Encodes `picture` as an 8-bit RGBA PNG into `out`.
bool EncodePng(const Picture& picture, std::vector<uint8_t>& out, std::string& error);

}  // namespace kal
