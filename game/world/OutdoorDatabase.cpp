/*
 * Converts the list of picture addresses from downloaded JSON, and to and from the binary cache
 * file, where Write and Read both go by the one Schema, so a change to it affects both directions.
 */
#include "game/world/OutdoorDatabase.h"

#include "engine/platform/JsonMapper.h"

namespace kal {

const nrbf::Schema& OutdoorDatabase::Schema() {
    // Built on the first call and kept for the rest of the run, so the reference handed out stays
    // valid.
    static const nrbf::Schema schema = [] {
        nrbf::Schema s;
        s.rootClass = "OutdoorDatabase";
        s.classes.push_back({"OutdoorDatabase", {{"images", nrbf::MemberType::StringList, ""}}});
        return s;
    }();
    return schema;
}

std::vector<uint8_t> OutdoorDatabase::Write(const OutdoorDatabase& db) {
    nrbf::Object root(*Schema().Find("OutdoorDatabase"));
    root["images"].strings.assign(db.images.begin(), db.images.end());
    root["images"].listVersion = static_cast<int32_t>(db.images.size());  // as a list filled by Add has
    return nrbf::Write(root, Schema());
}

OutdoorDatabase OutdoorDatabase::Read(std::span<const uint8_t> bytes) {
    const nrbf::ObjectPtr root = nrbf::Read(bytes, Schema());
    OutdoorDatabase db;
    for (const auto& s : (*root)["images"].strings)
        if (s) db.images.push_back(*s);  // a null entry names no picture
    return db;
}

OutdoorDatabase OutdoorDatabase::FromJson(const std::string& json) {
    OutdoorDatabase db;
    JsonMapper(json).Map("images", db.images);
    return db;
}

}  // namespace kal
