/*
 * Turns an NrbfClass into one binary object stream and back. writeNrbf checks the whole record
 * before a Writer lays down the first byte, so a refused record gives an error and no partial
 * output. readNrbf caps the input size and hands a Reader to parse, which takes the records in one
 * fixed order and stops at the first mismatch. The Reader carries the shared state, a cursor and
 * the first error. Values stay raw bytes in both directions, and primitiveSize decides how many
 * belong to a member.
 */
#include "platform/services/Nrbf.h"

#include <cstring>
#include <set>

namespace gz {
namespace {

// The byte that opens each record; parse accepts these four kinds once each, in the order header,
// library, class, end.
enum RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithMembersAndTypes = 5,
    MessageEnd = 11,
    BinaryLibrary = 12,
};
constexpr uint8_t kBinaryTypePrimitive = 0;
// Ids the writer uses. parse asks only that the class id equals the header's root and that both
// library ids agree, so a stream with other ids is read and gets these when written again.
constexpr int32_t kRootId = 1;
constexpr int32_t kHeaderId = -1;
constexpr int32_t kLibraryId = 2;

class Writer {
public:
    void byte(uint8_t b) { out.push_back(b); }
    void int32(int32_t v) {
        // Shifting the unsigned value gives the same little-endian bytes on any host; -1 becomes
        // ff ff ff ff.
        auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    // LengthPrefixedString: the byte length in 7-bit groups, low group first, then UTF-8 bytes.
    void string(std::string_view s) {
        // A length of 300 is written as ac 02: the low seven bits 2c with the continue bit, then
        // 300 >> 7 = 2. The do-while makes an empty string one zero byte.
        auto n = static_cast<uint32_t>(s.size());
        do {
            uint8_t group = n & 0x7f;
            n >>= 7;
            byte(n ? (group | 0x80) : group);
        } while (n);
        out.insert(out.end(), s.begin(), s.end());
    }
    void bytes(const std::vector<uint8_t>& b) { out.insert(out.end(), b.begin(), b.end()); }
    std::vector<uint8_t> out;
};

// A cursor over borrowed bytes, which must outlive it. Every read checks the bytes left before it
// touches them and returns false on failure, so parse can chain reads with || and stop at the
// first that fails.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : data_(b) {}
    size_t remaining() const { return data_.size() - pos_; }
    size_t offset() const { return pos_; }

    bool byte(uint8_t& v) {
        if (remaining() < 1) return fail("truncated");
        v = data_[pos_++];
        return true;
    }
    bool int32(int32_t& v) {
        if (remaining() < 4) return fail("truncated");
        uint32_t u = 0;
        // Widened before the shift, because a byte promotes to a signed int and 0x80 << 24 would
        // not fit one.
        for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
        pos_ += 4;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool string(std::string& s, const char* what) {
        uint32_t length = 0;
        // The loop needs no bound of its own: the mask in the fifth group also covers the continue
        // bit, so there is never a sixth. For ac 02 the sum is 0x2c + (2 << 7) = 300.
        for (int i = 0;; ++i) {
            uint8_t b = 0;
            if (!byte(b)) return false;
            // Five groups carry 31 bits; the fifth may use only its low three.
            if (i == 4 && (b & 0xf8)) return fail(std::string("length prefix of ") + what + " overflows");
            length |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) break;
        }
        // Both tests come before assign, so a false length cannot cause a large allocation.
        // Comparing with remaining() also avoids a sum of position and length.
        if (length > NrbfLimits::maxNameBytes) return fail(std::string(what) + " longer than the limit");
        if (length > remaining()) return fail(std::string(what) + " runs past the end");
        s.assign(reinterpret_cast<const char*>(data_.data() + pos_), length);
        pos_ += length;
        return true;
    }
    bool raw(std::vector<uint8_t>& v, size_t n) {
        if (n > remaining()) return fail("truncated member value");
        v.assign(data_.begin() + pos_, data_.begin() + pos_ + n);
        pos_ += n;
        return true;
    }
    bool expectRecord(uint8_t type, const char* name) {
        uint8_t b = 0;
        if (!byte(b)) return false;
        if (b != type)
            return fail(std::string("expected record ") + name + ", found record type " + std::to_string(b));
        return true;
    }
    bool fail(std::string why) {
        // Only the first reason is kept, with the cursor as it stood then. After a wrong record
        // type that is one past the offending byte.
        if (error_.empty()) error_ = std::move(why) + " at offset " + std::to_string(pos_);
        return false;
    }
    const std::string& error() const { return error_; }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    std::string error_;
};

Result<NrbfClass> parse(Reader& in) {
    // Reads the Reader's message when called, so a check made in parse itself has to call in.fail
    // first.
    auto error = [&] { return IoError{"bad binary object stream: " + in.error()}; };
    NrbfClass record;

    int32_t rootId = 0, headerId = 0, major = 0, minor = 0;
    if (!in.expectRecord(SerializedStreamHeader, "SerializedStreamHeader") || !in.int32(rootId) ||
        !in.int32(headerId) || !in.int32(major) || !in.int32(minor))
        return error();
    if (major != 1 || minor != 0) {
        in.fail("unsupported version " + std::to_string(major) + "." + std::to_string(minor));
        return error();
    }

    int32_t libraryId = 0;
    if (!in.expectRecord(BinaryLibrary, "BinaryLibrary") || !in.int32(libraryId) ||
        !in.string(record.libraryName, "library name"))
        return error();

    int32_t objectId = 0, memberCount = 0;
    if (!in.expectRecord(ClassWithMembersAndTypes, "ClassWithMembersAndTypes") || !in.int32(objectId) ||
        !in.string(record.className, "class name") || !in.int32(memberCount))
        return error();
    if (objectId != rootId) {
        in.fail("root object " + std::to_string(objectId) + " is not the header's root " + std::to_string(rootId));
        return error();
    }
    // Tested before the casts below, where a negative count would turn into a huge size_t.
    if (memberCount < 0) {
        in.fail("negative member count");
        return error();
    }
    // Every member needs at least a one-byte name, a binary type and a primitive type.
    if (static_cast<size_t>(memberCount) > NrbfLimits::maxMembers ||
        static_cast<size_t>(memberCount) * 3 > in.remaining()) {
        in.fail("member count " + std::to_string(memberCount) + " does not fit");
        return error();
    }

    record.members.resize(static_cast<size_t>(memberCount));
    std::set<std::string> seen;
    // The stream stores members by column: all names, all binary types, all primitive types, then
    // all values, hence the separate passes. Duplicate names are refused because find would reach
    // only the first of them.
    for (auto& m : record.members) {
        if (!in.string(m.name, "member name")) return error();
        if (!seen.insert(m.name).second) {
            in.fail("duplicate member \"" + m.name + "\"");
            return error();
        }
    }
    for (size_t i = 0; i < record.members.size(); ++i) {
        uint8_t binaryType = 0;
        if (!in.byte(binaryType)) return error();
        if (binaryType != kBinaryTypePrimitive) {
            in.fail("member \"" + record.members[i].name + "\" is not primitive");
            return error();
        }
    }
    for (auto& m : record.members) {
        uint8_t primitive = 0;
        if (!in.byte(primitive)) return error();
        // The cast may yield a value without an enumerator, such as 3. primitiveSize answers 0 for
        // it, which refuses the stream before any value is read.
        m.type = static_cast<PrimitiveType>(primitive);
        if (primitiveSize(m.type) == 0) {
            in.fail("member \"" + m.name + "\" has unsupported primitive type " + std::to_string(primitive));
            return error();
        }
    }
    int32_t classLibraryId = 0;
    if (!in.int32(classLibraryId)) return error();
    if (classLibraryId != libraryId) {
        in.fail("class refers to unknown library " + std::to_string(classLibraryId));
        return error();
    }

    // Values are packed without padding or tags, so the type alone sets the length: a Boolean
    // followed by an Int32 takes 1 + 4 = 5 bytes.
    for (auto& m : record.members)
        if (!in.raw(m.raw, primitiveSize(m.type))) return error();

    if (!in.expectRecord(MessageEnd, "MessageEnd")) return error();
    if (in.remaining() != 0) {
        in.fail(std::to_string(in.remaining()) + " bytes after MessageEnd");
        return error();
    }
    return record;
}

}  // namespace

// Types outside the switch fall through to 0, which parse and writeNrbf both take as a refusal.
size_t primitiveSize(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte: return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16: return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single: return 4;
        case PrimitiveType::Double:
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime: return 8;
    }
    return 0;
}

// A linear search. The pointer refers into members, so an append, as setBool may do, can
// invalidate it.
const NrbfMember* NrbfClass::find(std::string_view name) const {
    for (const auto& m : members)
        if (m.name == name) return &m;
    return nullptr;
}

NrbfMember* NrbfClass::find(std::string_view name) {
    return const_cast<NrbfMember*>(static_cast<const NrbfClass*>(this)->find(name));
}

std::optional<bool> NrbfClass::getBool(std::string_view name) const {
    const NrbfMember* m = find(name);
    // A default NrbfMember is a Boolean with empty raw, so the size is tested before raw[0] is
    // read.
    if (!m || m->type != PrimitiveType::Boolean || m->raw.size() != 1) return std::nullopt;
    return m->raw[0] != 0;
}

// A member of another type is turned into a Boolean and loses its old value. The name is not
// checked here; writeNrbf applies the length limit.
void NrbfClass::setBool(std::string_view name, bool value) {
    NrbfMember* m = find(name);
    if (!m) {
        members.push_back({std::string(name), PrimitiveType::Boolean, {}});
        // Taken again from the vector, since find returned null and push_back may have moved the
        // storage.
        m = &members.back();
    }
    m->type = PrimitiveType::Boolean;
    m->raw = {static_cast<uint8_t>(value ? 1 : 0)};
}

Result<std::vector<uint8_t>> writeNrbf(const NrbfClass& record) {
    if (record.members.size() > NrbfLimits::maxMembers) return IoError{"too many members"};
    if (record.libraryName.size() > NrbfLimits::maxNameBytes || record.className.size() > NrbfLimits::maxNameBytes)
        return IoError{"name longer than the limit"};
    // The views point into record, which stays unchanged during the call.
    std::set<std::string_view> seen;
    for (const auto& m : record.members) {
        if (m.name.size() > NrbfLimits::maxNameBytes) return IoError{"member name longer than the limit"};
        if (!seen.insert(m.name).second) return IoError{"duplicate member \"" + m.name + "\""};
        // A raw value of the wrong length would shift every byte after it, and a reader could no
        // longer find the later members.
        size_t size = primitiveSize(m.type);
        if (size == 0 || m.raw.size() != size)
            return IoError{"member \"" + m.name + "\" has a value that does not match its type"};
    }

    Writer w;
    w.byte(SerializedStreamHeader);
    w.int32(kRootId);
    w.int32(kHeaderId);
    w.int32(1);
    w.int32(0);

    w.byte(BinaryLibrary);
    w.int32(kLibraryId);
    w.string(record.libraryName);

    w.byte(ClassWithMembersAndTypes);
    // Has to repeat the root id from the header, and the library id after the types has to repeat
    // the one above; parse compares both pairs.
    w.int32(kRootId);
    w.string(record.className);
    w.int32(static_cast<int32_t>(record.members.size()));
    for (const auto& m : record.members) w.string(m.name);
    for (size_t i = 0; i < record.members.size(); ++i) w.byte(kBinaryTypePrimitive);
    for (const auto& m : record.members) w.byte(static_cast<uint8_t>(m.type));
    w.int32(kLibraryId);

    for (const auto& m : record.members) w.bytes(m.raw);
    w.byte(MessageEnd);
    // out is a member of w, so without the move the buffer would be copied.
    return std::move(w.out);
}

// The returned record owns copies of its names and values, so the input may be released
// afterwards.
Result<NrbfClass> readNrbf(std::span<const uint8_t> bytes) {
    if (bytes.size() > NrbfLimits::maxStreamBytes)
        return IoError{"bad binary object stream: " + std::to_string(bytes.size()) + " bytes is over the limit"};
    Reader in(bytes);
    return parse(in);
}

}  // namespace gz
