// Feeds arbitrary bytes to the picture decoder: an error is fine, a crash or a leak is not.
#include <cstdint>

#include "engine/platform/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kal::Picture p;
    std::string error;
    kal::PictureLimits limits;
    limits.maxPixels = 1024 * 1024;
    kal::DecodePicture({data, size}, p, error, limits);
    return 0;
}
