// MS-NRBF writer: byte output, records, and the breadth-first walk .NET uses to lay them out.
//
// Sections: byte output · records and the walk
#include "engine/platform/Nrbf.h"

#include <cstring>
#include <deque>
#include <map>
#include <unordered_map>

#include "engine/platform/NrbfFormat.h"

namespace kal::nrbf {
namespace {

using namespace format;

// The text serves both as the type name in the stream and as the key in classMeta_. It must keep
// the form that ListElement in the reader takes apart: prefix, element, comma, library, "]]".
std::string ListTypeName(const MemberSchema& m, const Schema& s) {
    if (m.type == MemberType::StringList) return std::string(kListPrefix) + "System.String, " + kMscorlib + "]]";
    return std::string(kListPrefix) + m.elementClass + ", " + s.libraryName + "]]";
}

// ---- byte output --------------------------------------------------------------------------------

class Out {
public:
    std::vector<uint8_t> bytes;
    void U8(uint8_t v) { bytes.push_back(v); }
    void I32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    void F32(float v) {
        uint32_t u;
        static_assert(sizeof u == sizeof v);
        std::memcpy(&u, &v, sizeof u);
        I32(static_cast<int32_t>(u));
    }
    void Str(std::string_view s) {
        // The length goes out 7 bits at a time, lowest first, with the high bit set while more
        // follows: 300 becomes AC 02. The loop runs at least once, so an empty string still writes
        // its one length byte of 0.
        auto n = static_cast<uint32_t>(s.size());
        do {
            uint8_t b = n & 0x7F;
            n >>= 7;
            if (n) b |= 0x80;
            bytes.push_back(b);
        } while (n);
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
};

// ---- records and the walk -----------------------------------------------------------------------

class Writer {
public:
    Writer(const Schema& s) : schema_(s) {}

    // Writes the header, the library, the root, and then whatever the queue holds until it is
    // empty. A Writer serves one run: the byte buffer is moved out at the end and the ids go on
    // counting.
    std::vector<uint8_t> Run(const Object& root) {
        out_.U8(kHeader);
        // The root's id, written before it is drawn. It is right because nextId_ starts at 1 and
        // the root takes the first number below.
        out_.I32(1);
        out_.I32(-1);
        out_.I32(1);
        out_.I32(0);
        const int32_t rootId = NextId();
        libraryId_ = NextId();
        // Must precede the root, whose class record refers to this library id.
        out_.U8(kBinaryLibrary);
        out_.I32(libraryId_);
        out_.Str(schema_.libraryName);
        WriteObject(root, rootId);
        while (!queue_.empty()) {
            // Copied before the pop, since WritePending appends to the same queue. Taking from the
            // front gives the breadth-first order: all lists of an object come before the item
            // arrays of those lists.
            Pending p = queue_.front();
            queue_.pop_front();
            WritePending(p);
        }
        out_.U8(kMessageEnd);
        return std::move(out_.bytes);
    }

private:
    enum class Kind { Object, StringArray, StringList, ObjectList, StringItems, ObjectItems };
    // A record whose id has been given out but which is not yet written. Kind::Object uses
    // `object`; the other kinds use `value`, and lists and object arrays also `member`. The
    // pointers own nothing and lead into the caller's objects and the schema, which must stay
    // unchanged during Run.
    struct Pending {
        Kind kind;
        int32_t id;
        const Object* object = nullptr;
        const Value* value = nullptr;
        const MemberSchema* member = nullptr;
    };

    // The order of the calls fixes the ids in the output, so moving a call changes the bytes even
    // where the stream would still be readable.
    int32_t NextId() { return nextId_++; }

    // Makes sure that there is one value per schema member, as WriteObject indexes both with the
    // same i.
    void Check(const Object& o) {
        if (!o.schema || o.values.size() != o.schema->members.size())
            throw std::invalid_argument("object does not match its class layout");
    }

    // The first object of a class spells out the layout, and later ones name that first object's
    // id instead. If object 5 is the first of its class, object 6 is written as class-with-id, 6,
    // 5, and then its values.
    void WriteObject(const Object& o, int32_t id) {
        Check(o);
        const ClassSchema& c = *o.schema;
        auto known = classMeta_.find(c.name);
        if (known != classMeta_.end()) {
            out_.U8(kClassWithId);
            out_.I32(id);
            out_.I32(known->second);
        } else {
            classMeta_[c.name] = id;
            out_.U8(kClassWithMembersAndTypes);
            out_.I32(id);
            out_.Str(c.name);
            out_.I32(static_cast<int32_t>(c.members.size()));
            // Names, type codes and extra information are three separate blocks in the format,
            // each in member order, so the loops cannot be merged.
            for (const auto& m : c.members) out_.Str(m.name);
            for (const auto& m : c.members) out_.U8(BinaryTypeOf(m));
            for (const auto& m : c.members) WriteAdditionalInfo(m);
            out_.I32(libraryId_);
        }
        for (size_t i = 0; i < c.members.size(); ++i) WriteMember(c.members[i], o.values[i]);
    }

    static uint8_t BinaryTypeOf(const MemberSchema& m) {
        switch (m.type) {
            case MemberType::Int32:
            case MemberType::Boolean:
            case MemberType::Single: return kPrimitive;
            case MemberType::String: return kString;
            case MemberType::StringArray: return kStringArray;
            case MemberType::StringList:
            case MemberType::ObjectList: return kSystemClass;
        }
        return kObject;
    }

    // Must agree with BinaryTypeOf: a primitive is followed by its primitive code and a system
    // class by its type name, while strings and string arrays have nothing here. Otherwise a
    // reader loses its place.
    void WriteAdditionalInfo(const MemberSchema& m) {
        switch (m.type) {
            case MemberType::Int32: out_.U8(kInt32); break;
            case MemberType::Boolean: out_.U8(kBoolean); break;
            case MemberType::Single: out_.U8(kSingle); break;
            case MemberType::StringList:
            case MemberType::ObjectList: out_.Str(ListTypeName(m, schema_)); break;
            default: break;
        }
    }

    // Primitives go out as bare values and strings inline at their first use. Arrays and lists
    // leave just a reference here and are queued.
    void WriteMember(const MemberSchema& m, const Value& v) {
        switch (m.type) {
            case MemberType::Int32: out_.I32(v.int32); return;
            case MemberType::Boolean: out_.U8(v.boolean ? 1 : 0); return;
            case MemberType::Single: out_.F32(v.single); return;
            case MemberType::String:
                if (v.null) return out_.U8(kObjectNull);
                return WriteString(v.string);
            case MemberType::StringArray: return Defer(v, m, Kind::StringArray);
            case MemberType::StringList: return Defer(v, m, Kind::StringList);
            case MemberType::ObjectList:
                // WriteObjectArray needs this class for its item check. The test comes before
                // Defer, so it applies to null lists too.
                if (!schema_.Find(m.elementClass))
                    throw std::invalid_argument("no class " + m.elementClass + " in the schema");
                return Defer(v, m, Kind::ObjectList);
        }
    }

    // The id is drawn now and the record written later, so ids follow the order in which
    // references are met.
    void Defer(const Value& v, const MemberSchema& m, Kind kind) {
        if (v.null) return out_.U8(kObjectNull);
        const int32_t id = NextId();
        out_.U8(kMemberReference);
        out_.I32(id);
        queue_.push_back({kind, id, nullptr, &v, &m});
    }

    // Equal texts are written once and referred to after, as .NET does for one string instance.
    void WriteString(const std::string& s) {
        if (auto known = strings_.find(s); known != strings_.end()) {
            out_.U8(kMemberReference);
            out_.I32(known->second);
            return;
        }
        const int32_t id = NextId();
        strings_.emplace(s, id);
        out_.U8(kBinaryObjectString);
        out_.I32(id);
        out_.Str(s);
    }

    // Length of the items array. A stored capacity is kept if it holds all items; otherwise an
    // empty list gets 0 and others the first of 4, 8, 16 and so on that fits. Size 5 with capacity
    // 2 gives 8, and size 3 with capacity 10 stays 10.
    static int32_t Capacity(const Value& v, size_t size) {
        if (v.capacity >= 0 && static_cast<size_t>(v.capacity) >= size) return v.capacity;
        if (size == 0) return 0;
        size_t c = 4;
        while (c < size) c *= 2;
        return static_cast<int32_t>(c);
    }

    void WritePending(const Pending& p) {
        switch (p.kind) {
            case Kind::Object: return WriteObject(*p.object, p.id);
            case Kind::StringArray: return WriteStringArray(p.id, p.value->strings, p.value->strings.size());
            case Kind::StringList:
            case Kind::ObjectList: return WriteList(p);
            case Kind::StringItems: {
                const size_t n = p.value->strings.size();
                return WriteStringArray(p.id, p.value->strings, static_cast<size_t>(Capacity(*p.value, n)));
            }
            case Kind::ObjectItems: return WriteObjectArray(p);
        }
    }

    void WriteList(const Pending& p) {
        const bool strings = p.kind == Kind::StringList;
        const std::string typeName = ListTypeName(*p.member, schema_);
        auto known = classMeta_.find(typeName);
        if (known != classMeta_.end()) {
            out_.U8(kClassWithId);
            out_.I32(p.id);
            out_.I32(known->second);
        } else {
            // .NET numbers the element class's library anew the first time a list layout names
            // it, though it writes no record for that number; doing the same keeps our ids
            // equal to its ids.
            if (!strings && !listLibraryId_) listLibraryId_ = NextId();
            classMeta_[typeName] = p.id;
            out_.U8(kSystemClassWithMembersAndTypes);
            out_.I32(p.id);
            out_.Str(typeName);
            out_.I32(3);
            out_.Str("_items");
            out_.Str("_size");
            out_.Str("_version");
            out_.U8(strings ? kStringArray : kClass);
            out_.U8(kPrimitive);
            out_.U8(kPrimitive);
            if (!strings) {
                // The "[]" is part of the name; BindLayout in the reader compares it with the
                // element class plus "[]".
                out_.Str(p.member->elementClass + "[]");
                out_.I32(libraryId_);
            }
            out_.U8(kInt32);
            out_.U8(kInt32);
        }
        const size_t size = strings ? p.value->strings.size() : p.value->objects.size();
        // Drawn after any library number above, which keeps the id sequence described there. Even
        // an empty list gets an items array, of the length Capacity gives.
        const int32_t items = NextId();
        out_.U8(kMemberReference);
        out_.I32(items);
        // _size and _version follow as bare Int32 values, in the order in which the layout
        // declares the three members.
        out_.I32(static_cast<int32_t>(size));
        out_.I32(p.value->listVersion);
        queue_.push_back({strings ? Kind::StringItems : Kind::ObjectItems, items, nullptr, p.value, p.member});
    }

    // Items [0, have) of `strings` then nulls up to `length`.
    void WriteStringArray(int32_t id, const std::vector<std::optional<std::string>>& strings, size_t length) {
        out_.U8(kArraySingleString);
        out_.I32(id);
        out_.I32(static_cast<int32_t>(length));
        size_t nulls = 0;
        for (size_t i = 0; i < length; ++i) {
            // Positions past the end of the vector count as null, which pads the array to its
            // capacity. For {"a", null} and length 4, "a" is written and then one run of 3 nulls.
            if (i >= strings.size() || !strings[i]) {
                ++nulls;
                continue;
            }
            FlushNulls(nulls);
            WriteString(*strings[i]);
        }
        // Writes the run that reaches the end of the array, which no later string would flush.
        FlushNulls(nulls);
    }

    void WriteObjectArray(const Pending& p) {
        const auto& objects = p.value->objects;
        const size_t length = static_cast<size_t>(Capacity(*p.value, objects.size()));
        out_.U8(kBinaryArray);
        out_.I32(p.id);
        out_.U8(0);  // single-dimensional, zero-based
        out_.I32(1);
        out_.I32(static_cast<int32_t>(length));
        out_.U8(kClass);
        out_.Str(p.member->elementClass);
        out_.I32(libraryId_);
        const ClassSchema* element = schema_.Find(p.member->elementClass);
        size_t nulls = 0;
        for (size_t i = 0; i < length; ++i) {
            if (i >= objects.size() || !objects[i]) {
                ++nulls;
                continue;
            }
            // Compares pointers, not names: an item must have been made from the very ClassSchema
            // that this schema's Find returns.
            if (objects[i]->schema != element)
                throw std::invalid_argument("list item is not a " + p.member->elementClass);
            FlushNulls(nulls);
            // Items are numbered in array order here, while their records follow once everything
            // queued earlier is written.
            const int32_t id = NextId();
            out_.U8(kMemberReference);
            out_.I32(id);
            queue_.push_back({Kind::Object, id, objects[i].get(), nullptr, nullptr});
        }
        FlushNulls(nulls);
    }

    // Picks the shortest record for a run: one null is a single byte, 2 to 255 take a one-byte
    // count, and 256 or more a four-byte count. A run of 0 writes nothing. The count is taken by
    // reference and reset, so no run is written twice.
    void FlushNulls(size_t& n) {
        if (n == 1) {
            out_.U8(kObjectNull);
        } else if (n > 1 && n < 256) {
            out_.U8(kObjectNullMultiple256);
            out_.U8(static_cast<uint8_t>(n));
        } else if (n >= 256) {
            out_.U8(kObjectNullMultiple);
            out_.I32(static_cast<int32_t>(n));
        }
        n = 0;
    }

    const Schema& schema_;
    Out out_;
    int32_t nextId_ = 1;
    int32_t libraryId_ = 0;
    // 0 means that no number has been taken yet, as NextId starts at 1.
    int32_t listLibraryId_ = 0;
    // Holds both class names and list type names, each with the id of the first record that
    // spelled out its layout.
    std::map<std::string, int32_t> classMeta_;
    std::unordered_map<std::string, int32_t> strings_;
    std::deque<Pending> queue_;
};

}  // namespace

std::vector<uint8_t> Write(const Object& root, const Schema& schema) {
    if (!root.schema || root.schema->name != schema.rootClass)
        throw std::invalid_argument("the root object is not a " + schema.rootClass);
    // A new Writer for each call, so ids, known strings and layouts do not carry over between
    // streams.
    return Writer(schema).Run(root);
}

}  // namespace kal::nrbf
