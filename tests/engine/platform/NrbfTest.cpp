// The binary object format: round trips through the writer and reader, the bytes the writer
// lays down, and a table of malformed streams the reader must refuse.
//
// Sections: round trips and the bytes written · malformed streams, built record by record
#include "engine/platform/Nrbf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace kal;
using nrbf::MemberType;

// ---- round trips and the bytes written ----------------------------------------------------------

namespace {

// Covers each member kind the tests use. The third field of a member names the element class of an
// object list; items and more share Item, so a stream holding both can reuse one layout.
nrbf::Schema TestSchema() {
    nrbf::Schema s;
    s.rootClass = "Root";
    s.classes.push_back({"Item", {{"name", MemberType::String, ""}, {"n", MemberType::Int32, ""}}});
    s.classes.push_back({"Root",
                         {{"a", MemberType::Int32, ""},
                          {"b", MemberType::Boolean, ""},
                          {"f", MemberType::Single, ""},
                          {"s", MemberType::String, ""},
                          {"arr", MemberType::StringArray, ""},
                          {"items", MemberType::ObjectList, "Item"},
                          {"more", MemberType::ObjectList, "Item"},
                          {"tags", MemberType::StringList, ""}}});
    return s;
}

// The object keeps pointing into s, so the schema must outlive the item.
nrbf::ObjectPtr Item(const nrbf::Schema& s, std::string name, int n) {
    auto o = std::make_shared<nrbf::Object>(*s.Find("Item"));
    (*o)["name"].string = std::move(name);
    (*o)["n"].int32 = n;
    return o;
}

// The result counts from the start of hay, not from the given offset, and is npos when nothing
// matches. The offset must not exceed the size of hay.
size_t Find(const std::vector<uint8_t>& hay, const std::vector<uint8_t>& needle, size_t from = 0) {
    auto it = std::search(hay.begin() + static_cast<long>(from), hay.end(), needle.begin(), needle.end());
    return it == hay.end() ? std::string::npos : static_cast<size_t>(it - hay.begin());
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

// Each case fills a fresh root, which is written, read back and compared member by member. The
// loop follows the schema's own member list, so a member added to Root is compared without further
// code.
TEST(Nrbf, RoundTripsEveryMemberKind) {
    const auto s = TestSchema();
    struct Case {
        const char* what;
        std::function<void(nrbf::Object&)> fill;
    };
    const Case cases[] = {
        {"all zero and empty", [](nrbf::Object&) {}},
        {"primitives at their extremes",
         [](nrbf::Object& r) {
             r["a"].int32 = INT32_MIN;
             r["b"].boolean = true;
             // This value has no exact binary form, yet it is compared with ==, so its four bytes
             // must come back unchanged.
             r["f"].single = -0.9f;
         }},
        {"texts with accents and a long one",
         [](nrbf::Object& r) {
             // The accented letters take two bytes each, giving 306 bytes in all. That is over
             // 127, so the length prefix needs two bytes: 0xB2 0x02.
             r["s"].string = std::string(300, 'x') + "ação";
             // An absent entry in the middle must keep its place, and the repeated text must come
             // back in both places.
             r["arr"].strings = {"Tv", std::nullopt, "Door", "Door"};
         }},
        {"absent string array and text",
         [](nrbf::Object& r) {
             // Null is not the same as empty: the first case covers empty values, this one values
             // that are not there.
             r["arr"].null = true;
             r["s"].null = true;
         }},
        {"capacity larger than size, shared item layout",
         [&s](nrbf::Object& r) {
             r["items"].objects = {Item(s, "MT1", 0), nullptr, Item(s, "MT2", 1)};
             // Three entries in 300 slots leave 297 unused ones, more than a run of nulls with a
             // one-byte count can describe.
             r["items"].capacity = 300;
             r["items"].listVersion = 7;
             r["more"].objects = {Item(s, "MT1", 5)};
             r["tags"].strings = {"a", "b"};
             r["tags"].capacity = 10;
         }},
        {"null lists",
         [](nrbf::Object& r) {
             r["items"].null = true;
             r["tags"].null = true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nrbf::Object root(*s.Find("Root"));
        c.fill(root);
        const auto bytes = nrbf::Write(root, s);
        const auto back = nrbf::Read(bytes, s);
        for (const auto& m : s.Find("Root")->members) {
            SCOPED_TRACE(m.name);
            const auto& want = root[m.name];
            const auto& got = (*back)[m.name];
            EXPECT_EQ(got.null, want.null);
            // A member has a slot for each kind of value. Those its kind does not use should hold
            // the same defaults on both sides, so they are compared without asking for the kind.
            EXPECT_EQ(got.int32, want.int32);
            EXPECT_EQ(got.boolean, want.boolean);
            EXPECT_EQ(got.single, want.single);
            if (!want.null) {
                EXPECT_EQ(got.string, want.string);
            }
            EXPECT_EQ(got.strings, want.strings);
            // Must stop the test on a mismatch, because the loop below indexes got by the size of
            // want.
            ASSERT_EQ(got.objects.size(), want.objects.size());
            for (size_t i = 0; i < want.objects.size(); ++i) {
                // Both must be null or both set before either is dereferenced.
                ASSERT_EQ(!got.objects[i], !want.objects[i]);
                if (!want.objects[i]) {
                    continue;
                }
                EXPECT_EQ((*got.objects[i])["name"].string, (*want.objects[i])["name"].string);
                EXPECT_EQ((*got.objects[i])["n"].int32, (*want.objects[i])["n"].int32);
            }
            // A negative capacity means that the case asked for none, so whatever the reader
            // reports is accepted.
            if (want.capacity >= 0) {
                EXPECT_EQ(got.capacity, want.capacity);
            }
            EXPECT_EQ(got.listVersion, want.listVersion);
        }
    }
}

// Checks chosen bytes of the output rather than a round trip, which would also pass if writer and
// reader shared the same mistake.
TEST(Nrbf, WritesTheRecordsDotNetWrites) {
    const auto s = TestSchema();
    nrbf::Object root(*s.Find("Root"));
    root["items"].objects = {Item(s, "MT1", 0), Item(s, "MT2", 1)};
    root["items"].capacity = 4;
    // One null entry in 300 slots: the entry and the unused slots merge into a single run of 300
    // nulls.
    root["more"].objects.assign(1, nullptr);
    root["more"].capacity = 300;
    const auto b = nrbf::Write(root, s);

    // Record type 0, then four little-endian 32-bit values: root id 1, header id -1, major version
    // 1 and minor version 0, 17 bytes in all.
    const std::vector<uint8_t> header = {0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_GE(b.size(), header.size());
    EXPECT_TRUE(std::equal(header.begin(), header.end(), b.begin()));
    // The library record follows at once, with the name stored files carry.
    const auto lib = Bytes("Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    // The record type is at 17, the library id takes 18 to 21 and the length is at 22. The name
    // has 70 characters, under 128, so its length fits one byte and the text starts at 23.
    EXPECT_EQ(b[17], 0x0C);
    EXPECT_EQ(b[22], lib.size());
    EXPECT_EQ(Find(b, lib), 23u);
    // Root class record with member types, then the list type named after its element class.
    EXPECT_EQ(b[23 + lib.size()], 0x05);
    EXPECT_NE(Find(b, Bytes("System.Collections.Generic.List`1[[Item, Assembly-CSharp")), std::string::npos);
    // Each name is preceded by its length, so these needles also check the prefixes and that the
    // three fields follow one another directly.
    EXPECT_NE(Find(b, Bytes("\x06_items\x05_size\x08_version")), std::string::npos);
    EXPECT_NE(Find(b, Bytes("\x06Item[]")), std::string::npos);
    // The second list reuses the first list's layout (ClassWithId), and so does the second Item:
    // the list type is named twice in the root's member types and once in the one list record.
    auto count = [&b](const std::vector<uint8_t>& needle) {
        size_t n = 0;
        // Moves on by one byte after a match, so overlapping matches count too. The needle must
        // not be empty.
        for (size_t at = Find(b, needle); at != std::string::npos; at = Find(b, needle, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(Bytes("System.Collections.Generic.List`1[[Item,")), 3u);
    // The needle is the class name, a member count of 2 and the start of the first member name.
    // The explicit length is needed because the text holds zero bytes, at which a plain literal
    // would end.
    EXPECT_EQ(count(Bytes(std::string("\x04Item\x02\0\0\0\x04name", 13))), 1u);
    // Runs of nulls: 2 trailing slots of the first array, 300 of the second.
    EXPECT_NE(Find(b, {0x0D, 0x02}), std::string::npos);
    // Type 0x0D has a one-byte count and stops at 255, so 300 needs type 0x0E with a 32-bit count:
    // 0x012C, low byte first.
    EXPECT_NE(Find(b, {0x0E, 0x2C, 0x01, 0x00, 0x00}), std::string::npos);
    EXPECT_EQ(b.back(), 0x0B);
}

// ---- malformed streams, built record by record --------------------------------------------------

namespace {

// A hand-built stream of Root {a: Int32, s: String, arr: String[]} with one knob per fault.
struct Stream {
    // The class record has the fixed id 1, so another value here names a root that never appears.
    int32_t rootId = 1;
    int32_t major = 1;
    uint8_t aPrimitive = 8;   // Int32
    uint8_t sBinaryType = 1;  // String
    std::string className = "Root";
    std::string memberName = "a";
    int32_t stringId = 3;
    // Kept as raw bytes, apart from the text itself, so that a case can claim a false length or an
    // encoding that never ends.
    std::vector<uint8_t> stringLength = {2};
    // Normally equal to arrayId. Changing only this one leaves the reference pointing at nothing
    // or at another object.
    int32_t arrayRef = 4;
    int32_t arrayId = 4;
    int32_t arrayLength = 1;
    // One string record: type 6, id 5, length 1 and the text x.
    std::vector<uint8_t> arrayItem = {0x06, 5, 0, 0, 0, 1, 'x'};
    std::vector<uint8_t> trailing;

    std::vector<uint8_t> out;
    // Offsets at which a record ends and the next begins, filled by Build: 17, 26, 73 and 89 for
    // the default knobs. Neither the start nor the end of the stream is among them.
    std::vector<size_t> boundaries;
    void U8(uint8_t v) { out.push_back(v); }
    void I32(int32_t v) {
        // The cast to unsigned comes before the shift, so -1 gives four 0xFF bytes.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    // Writes the length as a single byte, which is valid only for texts under 128 bytes.
    void Str(const std::string& s) {
        U8(static_cast<uint8_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    // Lays down header, library, root class with its values, string array and end record. It
    // clears the earlier output first, so it may be called again after a knob has changed.
    std::vector<uint8_t> Build() {
        out.clear();
        boundaries.clear();
        U8(0), I32(rootId), I32(-1), I32(major), I32(0);
        boundaries.push_back(out.size());
        U8(12), I32(2), Str("Lib");
        boundaries.push_back(out.size());
        U8(5), I32(1), Str(className), I32(3), Str(memberName), Str("s"), Str("arr");
        // One type byte per member: primitive, string, string array. Only the primitive needs a
        // further byte for its exact type; the last number refers to the library declared above.
        U8(0), U8(sBinaryType), U8(6), U8(aPrimitive), I32(2);
        I32(42);
        U8(6), I32(stringId);
        out.insert(out.end(), stringLength.begin(), stringLength.end());
        out.push_back('h'), out.push_back('i');
        // The array comes after this reference, so the reader has to resolve it later.
        U8(9), I32(arrayRef);
        boundaries.push_back(out.size());
        U8(17), I32(arrayId), I32(arrayLength);
        out.insert(out.end(), arrayItem.begin(), arrayItem.end());
        boundaries.push_back(out.size());
        U8(11);
        out.insert(out.end(), trailing.begin(), trailing.end());
        return out;
    }
};

nrbf::Schema SmallSchema() {
    nrbf::Schema s;
    s.rootClass = "Root";
    s.classes.push_back(
        {"Root", {{"a", MemberType::Int32, ""}, {"s", MemberType::String, ""}, {"arr", MemberType::StringArray, ""}}});
    // Low enough that the huge length in the table is refused by this limit, far above the single
    // entry of the normal stream.
    s.limits.maxArrayLength = 1000;
    return s;
}

}  // namespace

// The control for the tables below: if the unspoiled stream did not read, their refusals would
// prove nothing.
TEST(Nrbf, HandBuiltStreamReads) {
    Stream st;
    const auto schema = SmallSchema();  // objects point into their schema
    const auto root = nrbf::Read(st.Build(), schema);
    EXPECT_EQ((*root)["a"].int32, 42);
    EXPECT_EQ((*root)["s"].string, "hi");
    ASSERT_EQ((*root)["arr"].strings.size(), 1u);
    EXPECT_EQ((*root)["arr"].strings[0], "x");
}

TEST(Nrbf, RejectsMalformedStreams) {
    struct Case {
        const char* what;
        std::function<void(Stream&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"wrong header version", [](Stream& s) { s.major = 2; }, "format version"},
        {"missing root", [](Stream& s) { s.rootId = 9; }, "root object"},
        {"unexpected class", [](Stream& s) { s.className = "Other"; }, "unexpected class"},
        {"unknown member", [](Stream& s) { s.memberName = "z"; }, "unexpected member"},
        {"wrong primitive type", [](Stream& s) { s.aPrimitive = 11; }, "not of type Int32"},
        {"wrong member kind", [](Stream& s) { s.sBinaryType = 2; }, "not of type String"},
        {"string longer than the stream",
         [](Stream& s) {
             // Seven bits per byte, low bits first: 127 + 127 * 128 + 3 * 16384 = 65535 bytes
             // claimed, with only a few left.
             s.stringLength = {0xFF, 0xFF, 0x03};
         },
         "runs past the end"},
        {"bad length encoding", [](Stream& s) { s.stringLength = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}; }, "bad length"},
        {"duplicate id", [](Stream& s) { s.stringId = 1; }, "duplicate object id"},
        {"dangling reference", [](Stream& s) { s.arrayRef = 77; }, "missing object"},
        {"reference to the wrong kind", [](Stream& s) { s.arrayRef = 3; }, "not a string array"},
        {"huge array length", [](Stream& s) { s.arrayLength = 0x7FFFFFFF; }, "over the limit"},
        {"negative array length", [](Stream& s) { s.arrayLength = -1; }, "negative"},
        {"nulls past the array",
         [](Stream& s) {
             // A run of five nulls in an array of one.
             s.arrayItem = {0x0D, 5};
         },
         "past the end of the array"},
        {"array item of the wrong kind",
         [](Stream& s) {
             // A reference to object 1, which exists but is the root and not a text.
             s.arrayItem = {0x09, 1, 0, 0, 0};
         },
         "not a string"},
        {"bytes after the end", [](Stream& s) { s.trailing = {0}; }, "after the end record"},
        {"invalid UTF-8", [](Stream& s) { s.arrayItem = {0x06, 5, 0, 0, 0, 1, 0xC0}; }, "UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stream st;
        c.spoil(st);
        try {
            nrbf::Read(st.Build(), SmallSchema());
            ADD_FAILURE() << "accepted";
        } catch (const nrbf::Error& e) {
            // The message must name the expected fault, so a stream refused for some other reason
            // does not pass.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("at byte "), std::string::npos);
        }
    }
}

TEST(Nrbf, RejectsEveryTruncation) {
    Stream st;
    const auto full = st.Build();
    // Runs up to 89 of the 90 bytes. The last cut lacks only the end record and must still be
    // refused.
    for (size_t n = 0; n < full.size(); ++n) {
        const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<long>(n));
        EXPECT_THROW(nrbf::Read(cut, SmallSchema()), nrbf::Error) << "cut at " << n;
    }
    // Cut exactly at each record boundary the error points at the end of the stream.
    for (size_t at : st.boundaries) {
        const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<long>(at));
        try {
            nrbf::Read(cut, SmallSchema());
        } catch (const nrbf::Error& e) {
            // The loop above has shown that these cuts throw. Here the records before the cut are
            // whole, so the fault lies where the next record should start.
            EXPECT_EQ(e.Offset(), at) << e.what();
        }
    }
}

TEST(Nrbf, CapsRecordCount) {
    const auto s = TestSchema();
    nrbf::Object root(*s.Find("Root"));
    for (int i = 0; i < 50; ++i) root["items"].objects.push_back(Item(s, "v" + std::to_string(i), i));
    const auto bytes = nrbf::Write(root, s);
    // Only the copy gets the low cap. The same bytes must still read with the original schema,
    // which shows that the cap alone causes the refusal.
    auto capped = s;
    capped.limits.maxRecords = 20;
    EXPECT_THROW(nrbf::Read(bytes, capped), nrbf::Error);
    EXPECT_NO_THROW(nrbf::Read(bytes, s));
}
