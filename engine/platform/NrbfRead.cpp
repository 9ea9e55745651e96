// MS-NRBF reader, in two phases.
//
// Sections: parse phase · resolve phase
#include "engine/platform/Nrbf.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "engine/platform/NrbfFormat.h"

namespace kal::nrbf {
namespace {

using namespace format;

// Bounds the recursion from ReadObjectRecord through ReadClassValues or ReadItems and
// ReadReferenceSlot back to ReadObjectRecord. Top-level records have depth 0, so depth 16 is still
// read and depth 17 throws.
constexpr size_t kMaxDepth = 16;
// Sum over every array in the stream, 1,048,576 items, on top of the per-array limit in the
// schema. A null run of five bytes can fill a huge array, so the stream's size alone does not
// bound the memory used.
constexpr size_t kMaxTotalArrayItems = 1u << 20;
constexpr size_t kMaxMembers = 256;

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
    // For "System.Collections.Generic.List`1[[Game.Item, Lib]]" the prefix and the closing "]]"
    // are cut off, leaving "Game.Item, Lib", and the text before the first comma is "Game.Item".
    // Without a comma, find gives npos and the whole inner text is returned.
    const std::string_view prefix = kListPrefix;
    // Asks for at least one character between the prefix and "]]", so the length computed for the
    // inner text cannot wrap below zero.
    if (typeName.substr(0, prefix.size()) != prefix || typeName.size() < prefix.size() + 3 ||
        typeName.substr(typeName.size() - 2) != "]]")
        return {};
    std::string_view inner = typeName.substr(prefix.size(), typeName.size() - prefix.size() - 2);
    const size_t comma = inner.find(',');
    return std::string(inner.substr(0, comma));
}

// ---- parse phase --------------------------------------------------------------------------------

// A member or array item as stored: a primitive, null, or a reference to a record by id.
struct Slot {
    enum class Kind : uint8_t { Null, Ref, Int32, Boolean, Single } kind = Kind::Null;
    // Meaningful for Kind::Ref alone. The target may stand later in the stream, so whether it
    // exists is left to the resolve phase.
    int32_t ref = 0;
    // Also holds a Boolean, as 0 or 1.
    int32_t int32 = 0;
    float single = 0;
    // Stream position of the value, kept so that errors found in the resolve phase can still point
    // at the bytes.
    size_t offset = 0;
};

// The layout of a class record, checked against the schema when it is read.
struct ClassMeta {
    // BindLayout sets exactly one of cls and listOf, or throws. A null cls therefore marks a list
    // layout.
    const ClassSchema* cls = nullptr;      // a schema class, or
    const MemberSchema* listOf = nullptr;  // a List<T> of this member's kind
    // Stored order may differ from schema order: with schema members {A, B} and a stream that
    // stores B, then A, this holds {1, 0}.
    std::vector<int> memberIndex;          // schema member index per stored member (lists: 0,1,2)
    std::vector<uint8_t> binaryTypes;
    // Parallel to binaryTypes, with 0 where the type code carries no primitive code.
    std::vector<uint8_t> primitives;
};

// One parsed object. The kind tells which of the fields below are filled; meta is null for
// anything but a Class record.
struct Record {
    enum class Kind : uint8_t { String, Class, StringArray, ObjectArray } kind;
    size_t offset = 0;
    std::string text;                 // String
    // Points into Parser::metas_, so a Record must not be used after its Parser is gone.
    const ClassMeta* meta = nullptr;  // Class
    std::string elementClass;         // ObjectArray
    std::vector<Slot> slots;          // Class members, array items
};

// First phase: walks the bytes once, front to back, and fills `records` with ids still unresolved.
// Layouts are checked against the schema here; whether a reference leads to the right kind of
// object is checked by Resolver, because its target may not have been read yet.
class Parser {
public:
    Parser(std::span<const uint8_t> b, const Schema& s) : bytes_(b), schema_(s) {}

    int32_t rootId = 0;
    std::unordered_map<int32_t, Record> records;

    void Run() {
        const size_t start = pos_;
        if (U8() != kHeader) throw Error(start, "not a binary object stream (no header record)");
        // The root is named before any record is read, so its existence is tested later, in
        // Resolver::Root.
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
            // NewRecord rejects ids below 1, so 0 can only mean that no object record starts here.
            // Nothing was consumed in that case, and going on would loop on the same byte for
            // ever.
            if (id == 0) throw Error(at, "unexpected record type " + std::to_string(type) + " at the top level");
        }
        if (pos_ != bytes_.size())
            throw Error(pos_, std::to_string(bytes_.size() - pos_) + " bytes after the end record");
        if (libraries_.empty()) throw Error(pos_, "the stream names no library");
    }

private:
    // Primitive reads; each checks the bytes left first.
    void Need(size_t n, const char* what) {
        // Written as a subtraction because pos_ never passes the size, whereas pos_ + n could
        // overflow.
        if (bytes_.size() - pos_ < n) throw Error(pos_, std::string("the stream ends inside ") + what);
    }
    uint8_t U8(const char* what = "a record") {
        Need(1, what);
        return bytes_[pos_++];
    }
    int32_t I32(const char* what = "a record") {
        Need(4, what);
        uint32_t u = 0;
        // Least significant byte first, whatever the host's byte order: 2C 01 00 00 gives 0x12C,
        // which is 300.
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
    // A string is a length in groups of 7 bits, lowest group first, with the high bit set on each
    // byte but the last, and then that many bytes of UTF-8. The bytes AC 02 mean 0x2C + (2 << 7) =
    // 300.
    std::string Str(const char* what) {
        const size_t at = pos_;
        uint32_t n = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 28) throw Error(at, std::string("bad length of ") + what);
            const uint8_t b = U8(what);
            // Four bytes have given 28 bits, so the fifth may add three more and must be the last.
            // The mask covers both the surplus bits and the continuation bit, which keeps the
            // length within 31 bits.
            if (shift == 28 && (b & 0xF8)) throw Error(at, std::string("bad length of ") + what);
            n |= static_cast<uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        // Both length checks come before the string is built, so a false length costs no
        // allocation.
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
            // The high bits of the lead byte give the length of the sequence. 0 stands for a byte
            // that cannot lead one: a continuation byte, or 0xF8 and above.
            size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
            if (!len || i + len > s.size() || (len == 2 && c < 0xC2)) return false;
            for (size_t k = 1; k < len; ++k)
                if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) return false;
            i += len;
        }
        return true;
    }

    // Counts object and library records. Nulls and plain references are not counted; array items
    // have their own total in ArrayLength.
    void CountRecord(size_t at) {
        if (++recordCount_ > schema_.limits.maxRecords) throw Error(at, "too many records");
    }

    // Registers an object under its id and returns the entry to fill. Callers keep the reference
    // while nested records are added to the same map, which works because unordered_map does not
    // move its elements when it grows.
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
        // Read to move past it and to check its length and encoding; the name itself is not kept
        // or compared. Later records refer to the library by id.
        Str("a library name");
        if (!libraries_.insert(id).second) throw Error(at, "duplicate library id " + std::to_string(id));
    }

    void CheckLibrary(int32_t id, size_t at) {
        if (!libraries_.count(id)) throw Error(at, "reference to unknown library " + std::to_string(id));
    }

    // Reads one object record (string, class, array) starting at pos_; returns its id, or 0 if
    // the byte at pos_ starts no object record (nothing consumed then).
    int32_t ReadObjectRecord(size_t depth) {
        // The caller must have made sure that a byte is left at pos_: Run tests for it, and
        // ReadReferenceSlot has just read that byte and stepped back.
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
                // A layout must be defined earlier in the stream than its use, unlike an object,
                // which may be referred to before it appears.
                auto m = metas_.find(metaId);
                if (m == metas_.end()) throw Error(at, "class layout " + std::to_string(metaId) + " is not defined");
                ReadClassValues(NewRecord(id, at, Record::Kind::Class), m->second.get(), depth);
                return id;
            }
            case kArraySingleString: {
                ++pos_;
                const int32_t id = I32();
                // Checked before ReadItems sizes the slots by it, so an excessive length throws
                // before any memory is taken for the items.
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
        // The total runs over the whole stream: if the schema allows arrays of 600,000 items, the
        // second such array brings it to 1,200,000 and throws, though each array alone is within
        // the limit.
        totalItems_ += static_cast<size_t>(n);
        if (totalItems_ > kMaxTotalArrayItems) throw Error(at, "too many array items in the stream");
        return static_cast<size_t>(n);
    }

    int32_t ReadClassWithTypes(size_t at, bool system, size_t depth) {
        const int32_t id = I32();
        const std::string name = Str("a class name");
        const int32_t count = I32();
        // Each member needs at least one byte for its name, so a count above the bytes left cannot
        // be true. This check comes before the vectors are sized.
        if (count < 0 || static_cast<size_t>(count) > kMaxMembers || static_cast<size_t>(count) > bytes_.size() - pos_)
            throw Error(at, "bad member count " + std::to_string(count) + " of class " + name);
        std::vector<std::string> names(static_cast<size_t>(count));
        for (auto& n : names) n = Str("a member name");
        auto meta = std::make_unique<ClassMeta>();
        meta->binaryTypes.resize(names.size());
        // The format stores all type codes first and then the extra information of those members
        // that have some, hence two loops over the same members.
        for (auto& b : meta->binaryTypes) b = U8();
        std::vector<std::string> typeNames(names.size());
        meta->primitives.assign(names.size(), 0);
        for (size_t i = 0; i < names.size(); ++i) ReadAdditionalInfo(*meta, i, typeNames[i], at);
        // The library id follows the extra information of the last member. System class records
        // carry none, and reading one there would shift everything after it.
        if (!system) CheckLibrary(I32(), at);
        BindLayout(*meta, name, names, typeNames, system, at);
        Record& r = NewRecord(id, at, Record::Kind::Class);
        const ClassMeta* m = meta.get();
        // The layout is stored before the values are read, because a value can be an inline object
        // of the same class that refers back to this layout by id.
        metas_[id] = std::move(meta);
        ReadClassValues(r, m, depth);
        return id;
    }

    // Consumes exactly the bytes that belong to the type code. Codes without extra information
    // must read nothing, or the next member would start at the wrong byte.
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
        // A schema class must come in a record that names a library. The same name in a system
        // class record goes on to the list test below.
        if (const ClassSchema* cls = schema_.Find(name); cls && !system) {
            meta.cls = cls;
            std::unordered_set<int> seen;
            for (size_t i = 0; i < names.size(); ++i) {
                // Members are matched by name, not by position. A schema member that the stream
                // lacks is no error here; ResolveObject leaves its value marked as not present.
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
                // ResolveList takes slots 0, 1 and 2 by position, so names, order and types must
                // all fit. This also ensures that slot 0 was read as a reference or null and slots
                // 1 and 2 as Int32.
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

    // Returns the first member of any schema class that uses this list type. Several members can
    // share one type, so the result stands for its type and element class, not for the member that
    // holds the list.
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

    // The primitive code counts only for primitive members, and the type name only for lists. The
    // library part of a list's type name is not compared.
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
            // Primitives are stored as bare values with no record byte in front. Everything else
            // begins with a record type and goes through ReadReferenceSlot.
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
                        // Values other than 0 and 1 are rejected, so ResolveMember can test for
                        // non-zero.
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
                // A negative count would turn into a huge size_t below.
                if (n < 1) throw Error(s.offset, "bad count of nulls " + std::to_string(n));
                *nullRun = static_cast<size_t>(n);
                return s;
            }
            case kMemberReference:
                s.kind = Slot::Kind::Ref;
                s.ref = I32();
                return s;
            default: {
                // Gives the type byte back, since ReadObjectRecord reads it again and uses its
                // position as the start of the record.
                --pos_;
                const int32_t id = ReadObjectRecord(depth + 1);
                if (id == 0) throw Error(s.offset, "unexpected record type " + std::to_string(type) + " as a value");
                s.kind = Slot::Kind::Ref;
                s.ref = id;
                return s;
            }
        }
    }

    // Fills n slots from fewer or equally many values, because one value can be a run of nulls.
    // With n = 5 and the values reference, run of 3, reference, i goes 0, 1, 4, 5.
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
            // i is below n here, so the subtraction cannot wrap. With n = 3 and i = 1, a run of 2
            // fits and a run of 3 throws.
            if (nulls > n - i) throw Error(s.offset, "run of nulls past the end of the array");
            // The resize has already made these slots null, so the position is all that is left to
            // set.
            for (size_t k = 0; k < nulls; ++k) r.slots[i++].offset = s.offset;
        }
    }

    int32_t ReadBinaryArray(size_t at, size_t depth) {
        const int32_t id = I32();
        const uint8_t arrayType = U8();
        const int32_t rank = I32();
        // One-dimensional arrays with lower bound 0 are accepted. Other shapes store further
        // fields, which the reads below do not expect.
        if (arrayType != 0 || rank != 1) throw Error(at, "unexpected array shape");
        const int32_t length = I32();
        const uint8_t elementType = U8();
        if (elementType != kClass) throw Error(at, "unexpected array element type");
        std::string element = Str("a type name");
        CheckLibrary(I32(), at);
        // With this check passed, ResolveList can look up the element class without testing for
        // null.
        if (!schema_.Find(element)) throw Error(at, "array of unexpected class " + element);
        const size_t n = ArrayLength(length, at);
        Record& r = NewRecord(id, at, Record::Kind::ObjectArray);
        r.elementClass = std::move(element);
        ReadItems(r, n, depth, false);
        return id;
    }

    std::span<const uint8_t> bytes_;
    const Schema& schema_;
    // Never larger than bytes_.size(); the subtractions in Need and Str rely on it.
    size_t pos_ = 0;
    size_t recordCount_ = 0;
    size_t totalItems_ = 0;
    std::unordered_set<int32_t> libraries_;
    // Keyed by the id of the object that first spelled the layout out. Records hold raw pointers
    // to these, so entries are not removed while the Parser lives.
    std::unordered_map<int32_t, std::unique_ptr<ClassMeta>> metas_;
};

// ---- resolve phase ------------------------------------------------------------------------------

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
    // Turns a Ref slot into its record and checks the kind, so that callers may read the fields
    // belonging to that kind. Callers deal with null slots first: their ref is 0, which would be
    // reported as missing.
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
        // The kind is tested first because meta is null for strings and arrays. A list is also a
        // Class record, but its cls is null and so differs from a schema class.
        if (r.kind != Record::Kind::Class || r.meta->cls != cls)
            throw Error(offset, "reference to an object that is not a " + cls->name);
        // active_ holds the ids on the path from the root to here. If object 1 holds a list whose
        // item is object 1 again, the second insert fails and this throws, where the recursion
        // would otherwise not end.
        if (!active_.insert(id).second) throw Error(r.offset, "reference cycle");
        auto obj = std::make_shared<Object>(*cls);
        // Members the stream did not store stay this way, so a caller can tell them from members
        // stored with a zero or null value.
        for (auto& v : obj->values) v.present = false;
        for (size_t i = 0; i < r.slots.size(); ++i) {
            const auto idx = static_cast<size_t>(r.meta->memberIndex[i]);
            Value& v = obj->values[idx];
            v.present = true;
            ResolveMember(cls->members[idx], r.slots[i], v);
        }
        // The object leaves the path once its members are done. A later reference to it from
        // elsewhere is then sharing, not a cycle, and is answered from done_.
        active_.erase(id);
        done_[id] = obj;
        return obj;
    }

    void ResolveMember(const MemberSchema& m, const Slot& s, Value& v) {
        switch (m.type) {
            // Primitive slots are never null, and BindLayout has matched their type with the
            // member, so they are copied without looking at the slot's kind.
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

    // The count is given apart from the array because a list may use just the front of it. Null
    // items leave their optional empty, which keeps them distinct from empty strings.
    void ResolveStrings(const Record& a, size_t count, Value& v) {
        v.strings.resize(count);
        for (size_t i = 0; i < count; ++i)
            if (a.slots[i].kind == Slot::Kind::Ref)
                v.strings[i] = Get(a.slots[i], Record::Kind::String, "a string").text;
    }

    void ResolveList(const MemberSchema& m, const Slot& s, Value& v) {
        const Record& list = Get(s, Record::Kind::Class, "a list");
        // Compares type and element class instead of the member pointers, since listOf may be
        // another member with the same list type.
        if (!list.meta->listOf || list.meta->listOf->type != m.type ||
            (m.type == MemberType::ObjectList && list.meta->listOf->elementClass != m.elementClass))
            throw Error(s.offset, "reference to an object that is not a list of the member's type");
        const Slot& items = list.slots[0];
        const int32_t size = list.slots[1].int32;
        v.listVersion = list.slots[2].int32;
        const bool strings = m.type == MemberType::StringList;
        // A list without an items array is accepted when its size is 0.
        if (items.kind == Slot::Kind::Null) {
            if (size != 0) throw Error(list.slots[1].offset, "list of size " + std::to_string(size) + " has no items");
            v.capacity = 0;
            return;
        }
        const Record& a = Get(items, strings ? Record::Kind::StringArray : Record::Kind::ObjectArray, "a list's items");
        if (!strings && a.elementClass != m.elementClass)
            throw Error(items.offset, "list items are not of class " + m.elementClass);
        // With an items array of 4, sizes 0 to 4 pass and 5 throws. Slots from size up to the
        // array's length are spare capacity and are not resolved.
        if (size < 0 || static_cast<size_t>(size) > a.slots.size())
            throw Error(list.slots[1].offset, "list size " + std::to_string(size) + " is outside its items");
        // Kept beside the smaller size so that the writer can give the array the same length
        // again.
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
    // An unusable schema is the caller's mistake and gives invalid_argument, while faults in the
    // bytes give Error. Resolver::Root relies on this check when it passes the root class on
    // without a null test.
    if (!schema.Find(schema.rootClass)) throw std::invalid_argument("the schema has no root class");
    Parser parser(bytes, schema);
    parser.Run();
    // The parser must outlive this call, because the Resolver reads its records and their layouts
    // in place.
    return Resolver(parser, schema).Root();
}

}  // namespace kal::nrbf
