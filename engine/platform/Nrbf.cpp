// The schema and object types of the MS-NRBF reader and writer (NrbfRead.cpp, NrbfWrite.cpp).
#include "engine/platform/Nrbf.h"

namespace kal::nrbf {

int ClassSchema::IndexOf(std::string_view member) const {
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].name == member) return static_cast<int>(i);
    return -1;
}

// The pointer refers into classes, so it is valid until that vector is changed or destroyed.
const ClassSchema* Schema::Find(std::string_view name) const {
    for (const auto& c : classes)
        if (c.name == name) return &c;
    return nullptr;
}

Value& Object::operator[](std::string_view member) {
    const int i = schema->IndexOf(member);
    if (i < 0) throw std::out_of_range("class " + schema->name + " has no member " + std::string(member));
    // Values run parallel to the schema's members, so the member's index serves for both.
    return values[static_cast<size_t>(i)];
}

// Casting away const is harmless to the object: the other overload just looks up, and the result
// is const again.
const Value& Object::operator[](std::string_view member) const { return const_cast<Object&>(*this)[member]; }

Error::Error(size_t offset, const std::string& what)
    : std::runtime_error("at byte " + std::to_string(offset) + ": " + what), offset_(offset) {}

}  // namespace kal::nrbf
