// A reader and writer of the .NET binary object format (MS-NRBF), driven by a schema. The writer
// is NrbfWrite.cpp, the reader NrbfRead.cpp.
//
// The schema names the classes of one object graph, their members in declaration order and each
// member's type. The writer produces what the .NET binary formatter writes for such a graph:
// header, library record, class records with full member type information, generic lists as
// system class records with _items/_size/_version, referenced objects after their referrer and
// joined by id, repeated layouts as ClassWithId, runs of nulls as ObjectNullMultiple(256), and
// MessageEnd. The reader is strict against the schema: only the expected classes, members and
// member types, every length checked against the bytes left before anything is allocated, caps
// on records, strings and arrays, unique ids, references only to records of the expected kind,
// nothing after MessageEnd. Errors name the fault and its byte offset.
//
// Member types supported: Int32, Boolean, Single, String, StringArray (string[]), StringList
// (List<string>), ObjectList (List<Class>). A member missing from a stored class keeps its zero
// value (older layouts); an unknown member is an error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kal::nrbf {

enum class MemberType { Int32, Boolean, Single, String, StringArray, StringList, ObjectList };

struct MemberSchema {
    std::string name;
    MemberType type;
    std::string elementClass;  // ObjectList: the element class's name
};

struct ClassSchema {
    std::string name;
    std::vector<MemberSchema> members;
    int IndexOf(std::string_view member) const;  // -1 if none
};

struct Limits {
    size_t maxRecords = 100000;
    size_t maxStringBytes = 64 * 1024;
    size_t maxArrayLength = 65536;
};

struct Schema {
    std::string rootClass;
    std::vector<ClassSchema> classes;
    // The library the classes belong to, written into new files; any name is accepted on read.
    std::string libraryName = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    Limits limits;
    const ClassSchema* Find(std::string_view name) const;
};

struct Object;
using ObjectPtr = std::shared_ptr<Object>;

// The value of one member. Which fields are used depends on the member's type.
struct Value {
    bool present = true;  // false: the stored class had no such member
    bool null = false;    // String, StringArray, StringList, ObjectList may be null
    int32_t int32 = 0;
    bool boolean = false;
    float single = 0;
    std::string string;
    std::vector<std::optional<std::string>> strings;  // StringArray and StringList items
    std::vector<ObjectPtr> objects;                   // ObjectList items; nullptr is a null item
    // Lists: the length of _items (the capacity) and _version. A negative capacity on write
    // means "as List<T> would have grown to" (0, 4, 8, 16, ...).
    int32_t capacity = -1;
    int32_t listVersion = 0;
};

// An object points into its schema, which must outlive it.
struct Object {
    const ClassSchema* schema = nullptr;
    std::vector<Value> values;  // one per schema member, same order

    explicit Object(const ClassSchema& s) : schema(&s), values(s.members.size()) {}
    Value& operator[](std::string_view member);  // throws std::out_of_range on an unknown name
    const Value& operator[](std::string_view member) const;
};

class Error : public std::runtime_error {
public:
    Error(size_t offset, const std::string& what);
    size_t Offset() const { return offset_; }

private:
    size_t offset_;
};

// Throws Error when the bytes are not a graph of the schema's root class.
ObjectPtr Read(std::span<const uint8_t> bytes, const Schema& schema);
// Throws std::invalid_argument when `root` does not match the schema.
std::vector<uint8_t> Write(const Object& root, const Schema& schema);

}  // namespace kal::nrbf
