// Pictures: any bytes decode or give an error; a decoded picture has the pixels its size says.
#include <cstdlib>

#include "FuzzTarget.h"
#include "engine/platform/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kal::Picture p;
    std::string error;
    kal::PictureLimits limits;
    limits.maxPixels = 1024 * 1024;
    if (kal::DecodePicture({data, size}, p, error, limits)) {
        if (p.rgba.size() != static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4) std::abort();
    } else if (error.empty() || !p.rgba.empty()) {
        std::abort();
    }
    return 0;
}
