// The billboard catalogue, both as downloaded (JSON) and as cached (the binary object format):
// any bytes give a catalogue or the reader's own error, and a catalogue survives its cache file.
#include <cstdlib>

#include "FuzzTarget.h"
#include "engine/platform/JsonMapper.h"
#include "game/world/OutdoorDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto roundTrip = [](const kal::OutdoorDatabase& db) {
        if (!(kal::OutdoorDatabase::Read(kal::OutdoorDatabase::Write(db)) == db)) std::abort();
    };
    try {
        roundTrip(kal::OutdoorDatabase::FromJson(kal::fuzz::Text(data, size)));
    } catch (const kal::JsonMapError&) {
    }
    try {
        roundTrip(kal::OutdoorDatabase::Read({data, size}));
    } catch (const kal::nrbf::Error&) {
    }
    return 0;
}
