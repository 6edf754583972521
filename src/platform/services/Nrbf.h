#pragma once
// The [MS-NRBF] binary object stream, for streams whose root is one class record with primitive
// members (the hint-flags file). Layout written and expected:
//
//   SerializedStreamHeader   record 0: root id, header id -1, version 1.0
//   BinaryLibrary            record 12: library id 2, library name
//   ClassWithMembersAndTypes record 5: object id 1, class name, member names, member types
//                            (binary type Primitive, then one primitive type per member), library id
//   member values            little-endian, in member order
//   MessageEnd               record 11
//
// The reader checks every length and count against the bytes left and returns an error value for
// anything else; it never reads past the end. Members come back in stream order with their raw
// bytes, so members this program does not know survive a read-modify-write.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/Result.h"

namespace gz {

enum class PrimitiveType : uint8_t {
    Boolean = 1,
    Byte = 2,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

// Bytes of one value of a fixed-size primitive; 0 for types this codec does not handle.
size_t primitiveSize(PrimitiveType t);

struct NrbfMember {
    std::string name;
    PrimitiveType type = PrimitiveType::Boolean;
    std::vector<uint8_t> raw;  // little-endian value, primitiveSize(type) bytes
};

struct NrbfClass {
    std::string libraryName;
    std::string className;
    std::vector<NrbfMember> members;

    const NrbfMember* find(std::string_view name) const;
    NrbfMember* find(std::string_view name);
    // None when the member is missing or not a Boolean.
    std::optional<bool> getBool(std::string_view name) const;
    // Sets an existing Boolean member, or appends one.
    void setBool(std::string_view name, bool value);
};

struct NrbfLimits {
    static constexpr size_t maxStreamBytes = size_t(1) << 20;
    static constexpr size_t maxNameBytes = 4096;
    static constexpr size_t maxMembers = 1024;
};

Result<std::vector<uint8_t>> writeNrbf(const NrbfClass& record);
Result<NrbfClass> readNrbf(std::span<const uint8_t> bytes);

}  // namespace gz
