// The save file: any bytes give a record or nrbf::Error, and a record writes and reads back to
// the same bytes.
#include <cstdlib>

#include "FuzzTarget.h"
#include "game/save/SaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        // Compared as bytes, so that a stored NaN counts as equal to itself.
        const auto written = kal::SaveFile::Write(kal::SaveFile::Read({data, size}));
        if (kal::SaveFile::Write(kal::SaveFile::Read(written)) != written) std::abort();
    } catch (const kal::nrbf::Error&) {
    }
    return 0;
}
