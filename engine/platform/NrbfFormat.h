// Engine-internal: the record and type codes of MS-NRBF and the names .NET gives to generic lists,
// shared by the reader (NrbfRead.cpp) and the writer (NrbfWrite.cpp).
#pragma once

#include <cstdint>

namespace kal::nrbf::format {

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

}  // namespace kal::nrbf::format
