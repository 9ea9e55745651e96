/*
 * Translates between the plain record and the object graph of the binary format, and fills a
 * record from JSON. One schema names and orders the members; Write and Read walk the record
 * through the same visitor, with one functor copying into graph values and one copying out. A new
 * field of Data therefore needs an entry in the schema, the visitor and the JSON mapping. The JSON
 * path has its own mapper and uses neither schema nor visitor.
 */
#include "game/save/SaveFile.h"

#include "engine/platform/JsonMapper.h"

namespace kal::SaveFile {
namespace {

using nrbf::MemberType;

// The order of the members is their order in the file, and each type has to match the value the
// functors below use, for example Single for a float. The third entry names the element class of
// an object list and is empty otherwise.
nrbf::Schema MakeSchema() {
    nrbf::Schema s;
    s.rootClass = "Data";
    s.classes.push_back(
        {"MotorbikeData",
         {{"name", MemberType::String, ""}, {"model", MemberType::Int32, ""}, {"price", MemberType::Int32, ""}}});
    s.classes.push_back({"Data",
                         {{"version", MemberType::Int32, ""},
                          {"setup", MemberType::Boolean, ""},
                          {"money", MemberType::Int32, ""},
                          {"taxes", MemberType::Single, ""},
                          {"userMotorbikes", MemberType::ObjectList, "MotorbikeData"},
                          {"stockMotorbikes", MemberType::ObjectList, "MotorbikeData"},
                          {"lastUsedMotorbike", MemberType::String, ""},
                          {"showButton1Count", MemberType::Single, ""},
                          {"showButton2Count", MemberType::Single, ""},
                          {"showButton2", MemberType::Boolean, ""},
                          {"showButton8Count", MemberType::Single, ""},
                          {"showButton8List", MemberType::StringArray, ""},
                          {"showButton9Count", MemberType::Single, ""},
                          {"touchJoystickCount", MemberType::Single, ""},
                          {"count", MemberType::Int32, ""},
                          {"lastAdsTime", MemberType::String, ""},
                          {"block", MemberType::String, ""},
                          {"doorButton", MemberType::Boolean, ""},
                          {"wellcomePanel", MemberType::Boolean, ""},
                          {"button1Info", MemberType::Boolean, ""},
                          {"button2Info", MemberType::Boolean, ""},
                          {"button8Info", MemberType::Boolean, ""},
                          {"button9Info", MemberType::Boolean, ""}}});
    return s;
}

// Every typed field, visited in declaration order by one function for both directions.
template <class D, class F>
void VisitFields(D& d, F&& f) {
    // D is const Data when writing and Data when reading, and the overload of f is picked by the
    // field's type. The strings are lookup keys into the object, so they must be spelt as in the
    // schema.
    f("version", d.version);
    f("setup", d.setup);
    f("money", d.money);
    f("taxes", d.taxes);
    f("userMotorbikes", d.userMotorbikes);
    f("stockMotorbikes", d.stockMotorbikes);
    f("lastUsedMotorbike", d.lastUsedMotorbike);
    f("showButton1Count", d.showButton1Count);
    f("showButton2Count", d.showButton2Count);
    f("showButton2", d.showButton2);
    f("showButton8Count", d.showButton8Count);
    f("showButton8List", d.showButton8List);
    f("showButton9Count", d.showButton9Count);
    f("touchJoystickCount", d.touchJoystickCount);
    f("count", d.count);
    f("lastAdsTime", d.lastAdsTime);
    f("block", d.block);
    f("doorButton", d.doorButton);
    f("wellcomePanel", d.wellcomePanel);
    f("button1Info", d.button1Info);
    f("button2Info", d.button2Info);
    f("button8Info", d.button8Info);
    f("button9Info", d.button9Info);
}

// Builds one list element; `cls` has to be the MotorbikeData class, since the three names are
// looked up in it.
nrbf::ObjectPtr ToObject(const MotorbikeData& m, const nrbf::ClassSchema& cls) {
    auto o = std::make_shared<nrbf::Object>(cls);
    (*o)["name"].string = m.name;
    (*o)["model"].int32 = m.model;
    (*o)["price"].int32 = m.price;
    return o;
}

// Copies record fields into the object. `vehicle` is carried along because each list element needs
// its own object of that class.
struct ToValue {
    nrbf::Object& o;
    const nrbf::ClassSchema& vehicle;
    void operator()(const char* n, const int32_t& v) { o[n].int32 = v; }
    void operator()(const char* n, const bool& v) { o[n].boolean = v; }
    void operator()(const char* n, const float& v) { o[n].single = v; }
    void operator()(const char* n, const std::string& v) { o[n].string = v; }
    void operator()(const char* n, const std::vector<std::string>& v) {
        auto& strings = o[n].strings;
        // The target's elements can be null, the record's cannot, so each string is written as
        // present, even an empty one.
        strings.assign(v.begin(), v.end());
    }
    void operator()(const char* n, const std::vector<MotorbikeData>& v) {
        auto& list = o[n];
        for (const auto& m : v) list.objects.push_back(ToObject(m, vehicle));
        list.listVersion = static_cast<int32_t>(v.size());  // as a list filled by Add has
    }
};

// A stored null string or array reads as empty: the game never holds a missing one.
struct FromValue {
    // The overloads take non-const references, which bind only to the exact type, so a field of a
    // type without an overload does not compile.
    const nrbf::Object& o;
    void operator()(const char* n, int32_t& v) { v = o[n].int32; }
    void operator()(const char* n, bool& v) { v = o[n].boolean; }
    void operator()(const char* n, float& v) { v = o[n].single; }
    void operator()(const char* n, std::string& v) { v = o[n].string; }
    void operator()(const char* n, std::vector<std::string>& v) {
        v.clear();
        // Null becomes an empty string, so entries keep their number and places: a, null, b reads
        // as a, "", b. Null vehicles below are dropped instead, which shortens the list.
        for (const auto& s : o[n].strings) v.push_back(s.value_or(""));
    }
    void operator()(const char* n, std::vector<MotorbikeData>& v) {
        v.clear();
        for (const auto& item : o[n].objects) {
            if (!item) continue;  // a null entry holds no vehicle
            // Positional, so the order has to follow MotorbikeData. Model and price are both
            // integers: swapping them would still compile and mix up the values.
            v.push_back({(*item)["name"].string, (*item)["model"].int32, (*item)["price"].int32});
        }
    }
};

}  // namespace

const nrbf::Schema& DataSchema() {
    // Built on the first call and kept until the program ends, so objects made from its classes
    // can rely on it.
    static const nrbf::Schema schema = MakeSchema();
    return schema;
}

std::vector<uint8_t> Write(const Data& data) {
    const auto& schema = DataSchema();
    nrbf::Object root(*schema.Find("Data"));
    VisitFields(data, ToValue{root, *schema.Find("MotorbikeData")});
    return nrbf::Write(root, schema);
}

Data Read(std::span<const uint8_t> bytes) {
    const nrbf::ObjectPtr root = nrbf::Read(bytes, DataSchema());
    // Reached only after the whole graph has parsed; a throw above hands out no half-read record.
    Data d;
    VisitFields(d, FromValue{*root});
    return d;
}

Data FromJson(const std::string& json) {
    JsonMapper m(json);
    Data d;
    // Run for each list element: {"name":"MT1","model":0,"price":1000} becomes one MotorbikeData
    // with those values.
    auto vehicle = [](JsonMapper& e, MotorbikeData& v) {
        e.Map("name", v.name).Map("model", v.model).Map("price", v.price);
    };
    m.Map("version", d.version)
        .Map("setup", d.setup)
        .Map("money", d.money)
        .Map("taxes", d.taxes)
        .MapList<MotorbikeData>("userMotorbikes", d.userMotorbikes, vehicle)
        .MapList<MotorbikeData>("stockMotorbikes", d.stockMotorbikes, vehicle)
        .Map("lastUsedMotorbike", d.lastUsedMotorbike)
        .Map("showButton1Count", d.showButton1Count)
        .Map("showButton2Count", d.showButton2Count)
        .Map("showButton2", d.showButton2)
        .Map("showButton8Count", d.showButton8Count)
        .Map("showButton8List", d.showButton8List)
        .Map("showButton9Count", d.showButton9Count)
        .Map("touchJoystickCount", d.touchJoystickCount)
        .Map("count", d.count)
        .Map("lastAdsTime", d.lastAdsTime)
        .Map("block", d.block)
        .Map("doorButton", d.doorButton)
        .Map("wellcomePanel", d.wellcomePanel)
        .Map("button1Info", d.button1Info)
        .Map("button2Info", d.button2Info)
        .Map("button8Info", d.button8Info)
        .Map("button9Info", d.button9Info);
    return d;
}

}  // namespace kal::SaveFile
