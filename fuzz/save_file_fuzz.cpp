// Feeds arbitrary bytes to the save-file and catalogue readers: they must either return a record
// or throw nrbf::Error, and whatever they return must write and read back to the same record.
#include <cstdint>
#include <cstdlib>

#include "game/save/SaveFile.h"
#include "game/world/OutdoorDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    try {
        // Compared as bytes, so that a stored NaN counts as equal to itself.
        const auto written = kal::SaveFile::Write(kal::SaveFile::Read(bytes));
        if (kal::SaveFile::Write(kal::SaveFile::Read(written)) != written) std::abort();
    } catch (const kal::nrbf::Error&) {
    }
    try {
        const auto db = kal::OutdoorDatabase::Read(bytes);
        if (!(kal::OutdoorDatabase::Read(kal::OutdoorDatabase::Write(db)) == db)) std::abort();
    } catch (const kal::nrbf::Error&) {
    }
    return 0;
}
