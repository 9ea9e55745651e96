// MS-NRBF reader and writer.
//
// Sections:
//   1. Schema lookups and the names .NET gives to generic lists
//   2. Writer: byte output, records, the breadth-first walk .NET uses
//   3. Reader, parse phase: records into a table by id, checked against the schema
//   4. Reader, resolve phase: from the root record to typed objects, references checked
#include "engine/platform/Nrbf.h"

#include <cstring>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace kal::nrbf {
namespace {

// Record and type codes of the format.
enum Rec : uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
};
enum BinType : uint8_t {
    kPrimitive = 0,
    kString = 1,
    kObject = 2,
    kSystemClass = 3,
    kClass = 4,
    kObjectArray = 5,
    kStringArray = 6,
    kPrimitiveArray = 7
};
enum Prim : uint8_t { kBoolean = 1, kInt32 = 8, kSingle = 11 };

constexpr const char* kListPrefix = "System.Collections.Generic.List`1[[";
constexpr const char* kMscorlib = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
constexpr size_t kMaxDepth = 16;
constexpr size_t kMaxTotalArrayItems = 1u << 20;
constexpr size_t kMaxMembers = 256;

// --- 1. Schema lookups ---------------------------------------------------------------------

const char* TypeName(MemberType t) {
    switch (t) {
        case MemberType::Int32: return "Int32";
        case MemberType::Boolean: return "Boolean";
        case MemberType::Single: return "Single";
        case MemberType::String: return "String";
        case MemberType::StringArray: return "String[]";
        case MemberType::StringList: return "List<String>";
        case MemberType::ObjectList: return "List<class>";
    }
    return "?";
}

// The element type name inside "System.Collections.Generic.List`1[[Elem, Library]]", or empty.
std::string ListElement(std::string_view typeName) {
    const std::string_view prefix = kListPrefix;
    if (typeName.substr(0, prefix.size()) != prefix || typeName.size() < prefix.size() + 3 ||
        typeName.substr(typeName.size() - 2) != "]]")
        return {};
    std::string_view inner = typeName.substr(prefix.size(), typeName.size() - prefix.size() - 2);
    const size_t comma = inner.find(',');
    return std::string(inner.substr(0, comma));
}

std::string ListTypeName(const MemberSchema& m, const Schema& s) {
    if (m.type == MemberType::StringList) return std::string(kListPrefix) + "System.String, " + kMscorlib + "]]";
    return std::string(kListPrefix) + m.elementClass + ", " + s.libraryName + "]]";
}

}  // namespace

int ClassSchema::IndexOf(std::string_view member) const {
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].name == member) return static_cast<int>(i);
    return -1;
}

const ClassSchema* Schema::Find(std::string_view name) const {
    for (const auto& c : classes)
        if (c.name == name) return &c;
    return nullptr;
}

Value& Object::operator[](std::string_view member) {
    const int i = schema->IndexOf(member);
    if (i < 0) throw std::out_of_range("class " + schema->name + " has no member " + std::string(member));
    return values[static_cast<size_t>(i)];
}

const Value& Object::operator[](std::string_view member) const { return const_cast<Object&>(*this)[member]; }

Error::Error(size_t offset, const std::string& what)
    : std::runtime_error("at byte " + std::to_string(offset) + ": " + what), offset_(offset) {}

// --- 2. Writer -----------------------------------------------------------------------------
namespace {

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

class Writer {
public:
    Writer(const Schema& s) : schema_(s) {}

    std::vector<uint8_t> Run(const Object& root) {
        out_.U8(kHeader);
        out_.I32(1);
        out_.I32(-1);
        out_.I32(1);
        out_.I32(0);
        const int32_t rootId = NextId();
        libraryId_ = NextId();
        out_.U8(kBinaryLibrary);
        out_.I32(libraryId_);
        out_.Str(schema_.libraryName);
        WriteObject(root, rootId);
        while (!queue_.empty()) {
            Pending p = queue_.front();
            queue_.pop_front();
            WritePending(p);
        }
        out_.U8(kMessageEnd);
        return std::move(out_.bytes);
    }

private:
    enum class Kind { Object, StringArray, StringList, ObjectList, StringItems, ObjectItems };
    struct Pending {
        Kind kind;
        int32_t id;
        const Object* object = nullptr;
        const Value* value = nullptr;
        const MemberSchema* member = nullptr;
    };

    int32_t NextId() { return nextId_++; }

    void Check(const Object& o) {
        if (!o.schema || o.values.size() != o.schema->members.size())
            throw std::invalid_argument("object does not match its class layout");
    }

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
                if (!schema_.Find(m.elementClass))
                    throw std::invalid_argument("no class " + m.elementClass + " in the schema");
                return Defer(v, m, Kind::ObjectList);
        }
    }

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
                out_.Str(p.member->elementClass + "[]");
                out_.I32(libraryId_);
            }
            out_.U8(kInt32);
            out_.U8(kInt32);
        }
        const size_t size = strings ? p.value->strings.size() : p.value->objects.size();
        const int32_t items = NextId();
        out_.U8(kMemberReference);
        out_.I32(items);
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
            if (i >= strings.size() || !strings[i]) {
                ++nulls;
                continue;
            }
            FlushNulls(nulls);
            WriteString(*strings[i]);
        }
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
            if (objects[i]->schema != element)
                throw std::invalid_argument("list item is not a " + p.member->elementClass);
            FlushNulls(nulls);
            const int32_t id = NextId();
            out_.U8(kMemberReference);
            out_.I32(id);
            queue_.push_back({Kind::Object, id, objects[i].get(), nullptr, nullptr});
        }
        FlushNulls(nulls);
    }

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
    int32_t listLibraryId_ = 0;
    std::map<std::string, int32_t> classMeta_;
    std::unordered_map<std::string, int32_t> strings_;
    std::deque<Pending> queue_;
};

}  // namespace

std::vector<uint8_t> Write(const Object& root, const Schema& schema) {
    if (!root.schema || root.schema->name != schema.rootClass)
        throw std::invalid_argument("the root object is not a " + schema.rootClass);
    return Writer(schema).Run(root);
}

// --- 3. Reader, parse phase ----------------------------------------------------------------
namespace {

// A member or array item as stored: a primitive, null, or a reference to a record by id.
struct Slot {
    enum class Kind : uint8_t { Null, Ref, Int32, Boolean, Single } kind = Kind::Null;
    int32_t ref = 0;
    int32_t int32 = 0;
    float single = 0;
    size_t offset = 0;
};

// The layout of a class record, checked against the schema when it is read.
struct ClassMeta {
    const ClassSchema* cls = nullptr;      // a schema class, or
    const MemberSchema* listOf = nullptr;  // a List<T> of this member's kind
    std::vector<int> memberIndex;          // schema member index per stored member (lists: 0,1,2)
    std::vector<uint8_t> binaryTypes;
    std::vector<uint8_t> primitives;
};

struct Record {
    enum class Kind : uint8_t { String, Class, StringArray, ObjectArray } kind;
    size_t offset = 0;
    std::string text;                 // String
    const ClassMeta* meta = nullptr;  // Class
    std::string elementClass;         // ObjectArray
    std::vector<Slot> slots;          // Class members, array items
};

class Parser {
public:
    Parser(std::span<const uint8_t> b, const Schema& s) : bytes_(b), schema_(s) {}

    int32_t rootId = 0;
    std::unordered_map<int32_t, Record> records;

    void Run() {
        const size_t start = pos_;
        if (U8() != kHeader) throw Error(start, "not a binary object stream (no header record)");
        rootId = I32();
        I32();  // header id
        const int32_t major = I32(), minor = I32();
        if (major != 1 || minor != 0)
            throw Error(start, "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        for (;;) {
            if (pos_ >= bytes_.size()) throw Error(pos_, "the stream ends before its end record");
            const size_t at = pos_;
            const uint8_t type = bytes_[pos_];
            if (type == kMessageEnd) {
                ++pos_;
                break;
            }
            if (type == kBinaryLibrary) {
                ++pos_;
                ReadLibrary(at);
                continue;
            }
            const int32_t id = ReadObjectRecord(0);
            if (id == 0) throw Error(at, "unexpected record type " + std::to_string(type) + " at the top level");
        }
        if (pos_ != bytes_.size())
            throw Error(pos_, std::to_string(bytes_.size() - pos_) + " bytes after the end record");
        if (libraries_.empty()) throw Error(pos_, "the stream names no library");
    }

private:
    // Primitive reads; each checks the bytes left first.
    void Need(size_t n, const char* what) {
        if (bytes_.size() - pos_ < n) throw Error(pos_, std::string("the stream ends inside ") + what);
    }
    uint8_t U8(const char* what = "a record") {
        Need(1, what);
        return bytes_[pos_++];
    }
    int32_t I32(const char* what = "a record") {
        Need(4, what);
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return static_cast<int32_t>(u);
    }
    float F32() {
        const auto u = static_cast<uint32_t>(I32("a value"));
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    }
    std::string Str(const char* what) {
        const size_t at = pos_;
        uint32_t n = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 28) throw Error(at, std::string("bad length of ") + what);
            const uint8_t b = U8(what);
            if (shift == 28 && (b & 0xF8)) throw Error(at, std::string("bad length of ") + what);
            n |= static_cast<uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (n > schema_.limits.maxStringBytes)
            throw Error(at, std::string(what) + " of " + std::to_string(n) + " bytes is over the limit");
        if (n > bytes_.size() - pos_)
            throw Error(at, std::string(what) + " of " + std::to_string(n) + " bytes runs past the end");
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
        if (!ValidUtf8(s)) throw Error(at, std::string(what) + " is not valid UTF-8");
        pos_ += n;
        return s;
    }
    static bool ValidUtf8(const std::string& s) {
        size_t i = 0;
        while (i < s.size()) {
            const auto c = static_cast<uint8_t>(s[i]);
            size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
            if (!len || i + len > s.size() || (len == 2 && c < 0xC2)) return false;
            for (size_t k = 1; k < len; ++k)
                if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) return false;
            i += len;
        }
        return true;
    }

    void CountRecord(size_t at) {
        if (++recordCount_ > schema_.limits.maxRecords) throw Error(at, "too many records");
    }

    Record& NewRecord(int32_t id, size_t at, Record::Kind kind) {
        if (id <= 0) throw Error(at, "bad object id " + std::to_string(id));
        CountRecord(at);
        auto [it, fresh] = records.try_emplace(id);
        if (!fresh || metas_.count(id)) throw Error(at, "duplicate object id " + std::to_string(id));
        it->second.kind = kind;
        it->second.offset = at;
        return it->second;
    }

    void ReadLibrary(size_t at) {
        CountRecord(at);
        const int32_t id = I32();
        Str("a library name");
        if (!libraries_.insert(id).second) throw Error(at, "duplicate library id " + std::to_string(id));
    }

    void CheckLibrary(int32_t id, size_t at) {
        if (!libraries_.count(id)) throw Error(at, "reference to unknown library " + std::to_string(id));
    }

    // Reads one object record (string, class, array) starting at pos_; returns its id, or 0 if
    // the byte at pos_ starts no object record (nothing consumed then).
    int32_t ReadObjectRecord(size_t depth) {
        if (depth > kMaxDepth) throw Error(pos_, "records nested too deeply");
        const size_t at = pos_;
        const uint8_t type = bytes_[pos_];
        switch (type) {
            case kBinaryObjectString: {
                ++pos_;
                const int32_t id = I32();
                std::string s = Str("a string");
                NewRecord(id, at, Record::Kind::String).text = std::move(s);
                return id;
            }
            case kClassWithMembersAndTypes:
            case kSystemClassWithMembersAndTypes:
                ++pos_;
                return ReadClassWithTypes(at, type == kSystemClassWithMembersAndTypes, depth);
            case kClassWithId: {
                ++pos_;
                const int32_t id = I32();
                const int32_t metaId = I32();
                auto m = metas_.find(metaId);
                if (m == metas_.end()) throw Error(at, "class layout " + std::to_string(metaId) + " is not defined");
                ReadClassValues(NewRecord(id, at, Record::Kind::Class), m->second.get(), depth);
                return id;
            }
            case kArraySingleString: {
                ++pos_;
                const int32_t id = I32();
                const size_t n = ArrayLength(I32(), at);
                Record& r = NewRecord(id, at, Record::Kind::StringArray);
                ReadItems(r, n, depth, true);
                return id;
            }
            case kBinaryArray: ++pos_; return ReadBinaryArray(at, depth);
            case kClassWithMembers:
            case kSystemClassWithMembers: throw Error(at, "class record without member types");
            case kArraySingleObject:
            case kArraySinglePrimitive: throw Error(at, "unexpected array kind");
            default: return 0;
        }
    }

    size_t ArrayLength(int32_t n, size_t at) {
        if (n < 0) throw Error(at, "negative array length");
        if (static_cast<size_t>(n) > schema_.limits.maxArrayLength)
            throw Error(at, "array length " + std::to_string(n) + " is over the limit");
        totalItems_ += static_cast<size_t>(n);
        if (totalItems_ > kMaxTotalArrayItems) throw Error(at, "too many array items in the stream");
        return static_cast<size_t>(n);
    }

    int32_t ReadClassWithTypes(size_t at, bool system, size_t depth) {
        const int32_t id = I32();
        const std::string name = Str("a class name");
        const int32_t count = I32();
        if (count < 0 || static_cast<size_t>(count) > kMaxMembers || static_cast<size_t>(count) > bytes_.size() - pos_)
            throw Error(at, "bad member count " + std::to_string(count) + " of class " + name);
        std::vector<std::string> names(static_cast<size_t>(count));
        for (auto& n : names) n = Str("a member name");
        auto meta = std::make_unique<ClassMeta>();
        meta->binaryTypes.resize(names.size());
        for (auto& b : meta->binaryTypes) b = U8();
        std::vector<std::string> typeNames(names.size());
        meta->primitives.assign(names.size(), 0);
        for (size_t i = 0; i < names.size(); ++i) ReadAdditionalInfo(*meta, i, typeNames[i], at);
        if (!system) CheckLibrary(I32(), at);
        BindLayout(*meta, name, names, typeNames, system, at);
        Record& r = NewRecord(id, at, Record::Kind::Class);
        const ClassMeta* m = meta.get();
        metas_[id] = std::move(meta);
        ReadClassValues(r, m, depth);
        return id;
    }

    void ReadAdditionalInfo(ClassMeta& meta, size_t i, std::string& typeName, size_t at) {
        switch (meta.binaryTypes[i]) {
            case kPrimitive:
            case kPrimitiveArray: meta.primitives[i] = U8(); break;
            case kSystemClass: typeName = Str("a type name"); break;
            case kClass:
                typeName = Str("a type name");
                CheckLibrary(I32(), at);
                break;
            case kString:
            case kObject:
            case kObjectArray:
            case kStringArray: break;
            default: throw Error(at, "bad member type code " + std::to_string(meta.binaryTypes[i]));
        }
    }

    // Matches a stored layout with the schema: a schema class, or a List<T> one of its members uses.
    void BindLayout(ClassMeta& meta, const std::string& name, const std::vector<std::string>& names,
                    const std::vector<std::string>& typeNames, bool system, size_t at) {
        if (const ClassSchema* cls = schema_.Find(name); cls && !system) {
            meta.cls = cls;
            std::unordered_set<int> seen;
            for (size_t i = 0; i < names.size(); ++i) {
                const int idx = cls->IndexOf(names[i]);
                if (idx < 0) throw Error(at, "class " + name + " has an unexpected member " + names[i]);
                if (!seen.insert(idx).second) throw Error(at, "class " + name + " repeats member " + names[i]);
                const MemberSchema& m = cls->members[static_cast<size_t>(idx)];
                if (!MemberTypeMatches(m, meta.binaryTypes[i], meta.primitives[i], typeNames[i]))
                    throw Error(at, "member " + name + "." + names[i] + " is not of type " + TypeName(m.type));
                meta.memberIndex.push_back(idx);
            }
            return;
        }
        if (system) {
            if (const MemberSchema* list = FindListMember(name)) {
                const bool strings = list->type == MemberType::StringList;
                const bool ok = names.size() == 3 && names[0] == "_items" && names[1] == "_size" &&
                                names[2] == "_version" && meta.binaryTypes[0] == (strings ? kStringArray : kClass) &&
                                (strings || typeNames[0] == list->elementClass + "[]") &&
                                meta.binaryTypes[1] == kPrimitive && meta.primitives[1] == kInt32 &&
                                meta.binaryTypes[2] == kPrimitive && meta.primitives[2] == kInt32;
                if (!ok) throw Error(at, "unexpected layout of " + name);
                meta.listOf = list;
                meta.memberIndex = {0, 1, 2};
                return;
            }
        }
        throw Error(at, "unexpected class " + name);
    }

    const MemberSchema* FindListMember(const std::string& typeName) const {
        const std::string element = ListElement(typeName);
        if (element.empty()) return nullptr;
        for (const auto& c : schema_.classes)
            for (const auto& m : c.members) {
                if (m.type == MemberType::StringList && element == "System.String") return &m;
                if (m.type == MemberType::ObjectList && element == m.elementClass) return &m;
            }
        return nullptr;
    }

    bool MemberTypeMatches(const MemberSchema& m, uint8_t bin, uint8_t prim, const std::string& typeName) const {
        switch (m.type) {
            case MemberType::Int32: return bin == kPrimitive && prim == kInt32;
            case MemberType::Boolean: return bin == kPrimitive && prim == kBoolean;
            case MemberType::Single: return bin == kPrimitive && prim == kSingle;
            case MemberType::String: return bin == kString;
            case MemberType::StringArray: return bin == kStringArray;
            case MemberType::StringList: return bin == kSystemClass && ListElement(typeName) == "System.String";
            case MemberType::ObjectList: return bin == kSystemClass && ListElement(typeName) == m.elementClass;
        }
        return false;
    }

    void ReadClassValues(Record& r, const ClassMeta* meta, size_t depth) {
        r.meta = meta;
        r.slots.resize(meta->binaryTypes.size());
        for (size_t i = 0; i < r.slots.size(); ++i) {
            Slot& s = r.slots[i];
            s.offset = pos_;
            if (meta->binaryTypes[i] == kPrimitive) {
                switch (meta->primitives[i]) {
                    case kInt32:
                        s.kind = Slot::Kind::Int32;
                        s.int32 = I32("a value");
                        break;
                    case kSingle:
                        s.kind = Slot::Kind::Single;
                        s.single = F32();
                        break;
                    case kBoolean: {
                        const uint8_t b = U8("a value");
                        if (b > 1) throw Error(s.offset, "bad boolean value " + std::to_string(b));
                        s.kind = Slot::Kind::Boolean;
                        s.int32 = b;
                        break;
                    }
                    default: throw Error(s.offset, "unexpected primitive type");
                }
                continue;
            }
            s = ReadReferenceSlot(depth, false);
        }
    }

    // A member or item that holds an object: null, a reference, or the record itself inline.
    Slot ReadReferenceSlot(size_t depth, bool inArray, size_t* nullRun = nullptr) {
        Slot s;
        s.offset = pos_;
        const uint8_t type = U8("a value");
        switch (type) {
            case kObjectNull:
                if (nullRun) *nullRun = 1;
                return s;
            case kObjectNullMultiple256:
            case kObjectNullMultiple: {
                if (!inArray) throw Error(s.offset, "a run of nulls outside an array");
                const int32_t n = type == kObjectNullMultiple256 ? U8() : I32();
                if (n < 1) throw Error(s.offset, "bad count of nulls " + std::to_string(n));
                *nullRun = static_cast<size_t>(n);
                return s;
            }
            case kMemberReference:
                s.kind = Slot::Kind::Ref;
                s.ref = I32();
                return s;
            default: {
                --pos_;
                const int32_t id = ReadObjectRecord(depth + 1);
                if (id == 0) throw Error(s.offset, "unexpected record type " + std::to_string(type) + " as a value");
                s.kind = Slot::Kind::Ref;
                s.ref = id;
                return s;
            }
        }
    }

    void ReadItems(Record& r, size_t n, size_t depth, bool) {
        r.slots.resize(n);
        size_t i = 0;
        while (i < n) {
            size_t nulls = 0;
            Slot s = ReadReferenceSlot(depth, true, &nulls);
            if (s.kind == Slot::Kind::Ref) {
                r.slots[i++] = s;
                continue;
            }
            if (nulls > n - i) throw Error(s.offset, "run of nulls past the end of the array");
            for (size_t k = 0; k < nulls; ++k) r.slots[i++].offset = s.offset;
        }
    }

    int32_t ReadBinaryArray(size_t at, size_t depth) {
        const int32_t id = I32();
        const uint8_t arrayType = U8();
        const int32_t rank = I32();
        if (arrayType != 0 || rank != 1) throw Error(at, "unexpected array shape");
        const int32_t length = I32();
        const uint8_t elementType = U8();
        if (elementType != kClass) throw Error(at, "unexpected array element type");
        std::string element = Str("a type name");
        CheckLibrary(I32(), at);
        if (!schema_.Find(element)) throw Error(at, "array of unexpected class " + element);
        const size_t n = ArrayLength(length, at);
        Record& r = NewRecord(id, at, Record::Kind::ObjectArray);
        r.elementClass = std::move(element);
        ReadItems(r, n, depth, false);
        return id;
    }

    std::span<const uint8_t> bytes_;
    const Schema& schema_;
    size_t pos_ = 0;
    size_t recordCount_ = 0;
    size_t totalItems_ = 0;
    std::unordered_set<int32_t> libraries_;
    std::unordered_map<int32_t, std::unique_ptr<ClassMeta>> metas_;
};

// --- 4. Reader, resolve phase --------------------------------------------------------------

class Resolver {
public:
    Resolver(Parser& p, const Schema& s) : p_(p), schema_(s) {}

    ObjectPtr Root() {
        const ClassSchema* root = schema_.Find(schema_.rootClass);
        auto it = p_.records.find(p_.rootId);
        if (it == p_.records.end()) throw Error(0, "the root object " + std::to_string(p_.rootId) + " is missing");
        return ResolveObject(p_.rootId, 0, root);
    }

private:
    const Record& Get(const Slot& s, Record::Kind kind, const char* what) {
        auto it = p_.records.find(s.ref);
        if (it == p_.records.end()) throw Error(s.offset, "reference to missing object " + std::to_string(s.ref));
        if (it->second.kind != kind) throw Error(s.offset, std::string("reference to an object that is not ") + what);
        return it->second;
    }

    ObjectPtr ResolveObject(int32_t id, size_t offset, const ClassSchema* cls) {
        if (auto done = done_.find(id); done != done_.end()) return done->second;
        auto it = p_.records.find(id);
        if (it == p_.records.end()) throw Error(offset, "reference to missing object " + std::to_string(id));
        const Record& r = it->second;
        if (r.kind != Record::Kind::Class || r.meta->cls != cls)
            throw Error(offset, "reference to an object that is not a " + cls->name);
        if (!active_.insert(id).second) throw Error(r.offset, "reference cycle");
        auto obj = std::make_shared<Object>(*cls);
        for (auto& v : obj->values) v.present = false;
        for (size_t i = 0; i < r.slots.size(); ++i) {
            const auto idx = static_cast<size_t>(r.meta->memberIndex[i]);
            Value& v = obj->values[idx];
            v.present = true;
            ResolveMember(cls->members[idx], r.slots[i], v);
        }
        active_.erase(id);
        done_[id] = obj;
        return obj;
    }

    void ResolveMember(const MemberSchema& m, const Slot& s, Value& v) {
        switch (m.type) {
            case MemberType::Int32: v.int32 = s.int32; return;
            case MemberType::Boolean: v.boolean = s.int32 != 0; return;
            case MemberType::Single: v.single = s.single; return;
            default: break;
        }
        if (s.kind == Slot::Kind::Null) {
            v.null = true;
            return;
        }
        switch (m.type) {
            case MemberType::String: v.string = Get(s, Record::Kind::String, "a string").text; return;
            case MemberType::StringArray: {
                const Record& a = Get(s, Record::Kind::StringArray, "a string array");
                ResolveStrings(a, a.slots.size(), v);
                return;
            }
            case MemberType::StringList:
            case MemberType::ObjectList: ResolveList(m, s, v); return;
            default: return;
        }
    }

    void ResolveStrings(const Record& a, size_t count, Value& v) {
        v.strings.resize(count);
        for (size_t i = 0; i < count; ++i)
            if (a.slots[i].kind == Slot::Kind::Ref)
                v.strings[i] = Get(a.slots[i], Record::Kind::String, "a string").text;
    }

    void ResolveList(const MemberSchema& m, const Slot& s, Value& v) {
        const Record& list = Get(s, Record::Kind::Class, "a list");
        if (!list.meta->listOf || list.meta->listOf->type != m.type ||
            (m.type == MemberType::ObjectList && list.meta->listOf->elementClass != m.elementClass))
            throw Error(s.offset, "reference to an object that is not a list of the member's type");
        const Slot& items = list.slots[0];
        const int32_t size = list.slots[1].int32;
        v.listVersion = list.slots[2].int32;
        const bool strings = m.type == MemberType::StringList;
        if (items.kind == Slot::Kind::Null) {
            if (size != 0) throw Error(list.slots[1].offset, "list of size " + std::to_string(size) + " has no items");
            v.capacity = 0;
            return;
        }
        const Record& a = Get(items, strings ? Record::Kind::StringArray : Record::Kind::ObjectArray, "a list's items");
        if (!strings && a.elementClass != m.elementClass)
            throw Error(items.offset, "list items are not of class " + m.elementClass);
        if (size < 0 || static_cast<size_t>(size) > a.slots.size())
            throw Error(list.slots[1].offset, "list size " + std::to_string(size) + " is outside its items");
        v.capacity = static_cast<int32_t>(a.slots.size());
        if (strings) return ResolveStrings(a, static_cast<size_t>(size), v);
        const ClassSchema* element = schema_.Find(m.elementClass);
        v.objects.resize(static_cast<size_t>(size));
        for (size_t i = 0; i < v.objects.size(); ++i)
            if (a.slots[i].kind == Slot::Kind::Ref)
                v.objects[i] = ResolveObject(a.slots[i].ref, a.slots[i].offset, element);
    }

    Parser& p_;
    const Schema& schema_;
    std::unordered_map<int32_t, ObjectPtr> done_;
    std::unordered_set<int32_t> active_;
};

}  // namespace

ObjectPtr Read(std::span<const uint8_t> bytes, const Schema& schema) {
    if (!schema.Find(schema.rootClass)) throw std::invalid_argument("the schema has no root class");
    Parser parser(bytes, schema);
    parser.Run();
    return Resolver(parser, schema).Root();
}

}  // namespace kal::nrbf
