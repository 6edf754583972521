/*
 * Tests readNrbf and writeNrbf against each other and against a byte stream assembled by hand. The
 * same seven flags go through hintRecord to become an in-memory record and through
 * expectedHintStream to become bytes, so the writer is compared with a layout it did not produce
 * and the reader gets input that did not come from the writer. Offsets into that stream let the
 * malformed cases damage a chosen field. The remaining tests cover round trips, long names,
 * truncation, the size limit and records the writer must refuse.
 */
#include "platform/services/Nrbf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gz {
namespace {

// The order matters: it is the member order in the stream, and the malformed-stream test addresses
// names by index. The literal 7s in expectedHintStream must match this list's length.
const std::vector<std::string> kFlagNames = {
    "popUpWelcomeComplete", "popUpWelcome2Complete",  "popUpRubberComplete", "popUpFrameComplete",
    "popUpAdjustComplete",  "popUpAddObjectComplete", "popUpReserved"};

void put32(std::vector<uint8_t>& out, int32_t v) {
    // Low byte first. The cast to unsigned makes the shift well defined for negatives, so -1 comes
    // out as FF FF FF FF.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
// Names here are all shorter than 128 bytes: a one-byte length prefix.
void putString(std::vector<uint8_t>& out, const std::string& s) {
    // The cast keeps only the low eight bits, so a 300-byte name would be announced as 44 bytes.
    out.push_back(static_cast<uint8_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// Needs at least seven values, since they are indexed in step with kFlagNames.
NrbfClass hintRecord(const std::vector<bool>& values) {
    NrbfClass c{"Gramzel", "NivoltaPopUpData", {}};
    for (size_t i = 0; i < kFlagNames.size(); ++i) c.setBool(kFlagNames[i], values[i]);
    return c;
}

// The hint-flags stream as the format document lays it out, written out field by field.
std::vector<uint8_t> expectedHintStream(const std::vector<bool>& values) {
    std::vector<uint8_t> b = {0x00};  // SerializedStreamHeader
    put32(b, 1);                      // root id
    put32(b, -1);                     // header id
    put32(b, 1);                      // major version
    put32(b, 0);                      // minor version
    b.push_back(0x0C);                // BinaryLibrary
    put32(b, 2);
    putString(b, "Gramzel");
    b.push_back(0x05);  // ClassWithMembersAndTypes
    put32(b, 1);        // object id
    putString(b, "NivoltaPopUpData");
    put32(b, 7);
    for (const auto& n : kFlagNames) putString(b, n);
    for (int i = 0; i < 7; ++i) b.push_back(0x00);  // BinaryTypeEnum Primitive
    for (int i = 0; i < 7; ++i) b.push_back(0x01);  // PrimitiveTypeEnum Boolean
    put32(b, 2);                                    // library id
    // One byte per value with no count in front, so the caller must pass exactly seven to match
    // the member count above.
    for (bool v : values) b.push_back(v ? 1 : 0);
    b.push_back(0x0B);  // MessageEnd
    return b;
}

// Offsets into expectedHintStream, for the broken-stream table.
constexpr size_t kLibraryRecord = 17;
// Skips the record type byte and the four-byte library id: 17 + 5 = 22. This offset holds for any
// library name, while the later ones depend on the lengths of "Gramzel" (7) and "NivoltaPopUpData"
// (16).
constexpr size_t kLibraryNameLength = kLibraryRecord + 5;
constexpr size_t kClassRecord = kLibraryNameLength + 1 + 7;
constexpr size_t kClassNameLength = kClassRecord + 5;
constexpr size_t kMemberCount = kClassNameLength + 1 + 16;
// 17, 22, 30, 35, 52 and finally 56, where the first name's length byte sits.
constexpr size_t kFirstMemberName = kMemberCount + 4;

TEST(Nrbf, WritesTheSevenFlagRecordByteForByte) {
    const std::vector<bool> values = {true, false, true, true, false, false, true};
    auto written = writeNrbf(hintRecord(values));
    ASSERT_TRUE(written) << written.reason();
    EXPECT_EQ(*written, expectedHintStream(values));
}

TEST(Nrbf, ReadsBackWhatItWroteAndKeepsUnknownMembers) {
    NrbfClass record = hintRecord({false, true, false, false, true, false, true});
    // Member values are raw little-endian bytes: these are 0x12345678, and the Double below is 1.0
    // (0x3FF0000000000000).
    record.members.push_back({"futureCounter", PrimitiveType::Int32, {0x78, 0x56, 0x34, 0x12}});
    record.members.push_back({"futureScale", PrimitiveType::Double, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}});
    auto bytes = writeNrbf(record);
    ASSERT_TRUE(bytes) << bytes.reason();

    auto read = readNrbf(*bytes);
    ASSERT_TRUE(read) << read.reason();
    EXPECT_EQ(read->libraryName, "Gramzel");
    EXPECT_EQ(read->className, "NivoltaPopUpData");
    EXPECT_EQ(read->getBool("popUpWelcome2Complete"), true);
    // getBool returns an optional, so a stored false stays distinct from the nullopt expected for
    // an absent or non-Boolean member.
    EXPECT_EQ(read->getBool("popUpWelcomeComplete"), false);
    EXPECT_EQ(read->getBool("popUpReserved"), true);
    EXPECT_EQ(read->getBool("futureCounter"), std::nullopt);  // not a Boolean
    EXPECT_EQ(read->getBool("missing"), std::nullopt);

    auto again = writeNrbf(*read);
    ASSERT_TRUE(again);
    // Byte equality shows that member order, types and the raw values of the two extra members all
    // survive reading.
    EXPECT_EQ(*again, *bytes);
}

TEST(Nrbf, FindsMembersByNameInAnyOrder) {
    NrbfClass record{"Lib", "NivoltaPopUpData", {}};
    record.setBool("popUpFrameComplete", true);
    record.setBool("popUpWelcomeComplete", false);
    auto read = readNrbf(*writeNrbf(record));
    ASSERT_TRUE(read) << read.reason();
    EXPECT_EQ(read->getBool("popUpWelcomeComplete"), false);
    EXPECT_EQ(read->getBool("popUpFrameComplete"), true);
}

TEST(Nrbf, LongNamesUseMultiByteLengthPrefixes) {
    NrbfClass record{std::string(300, 'L'), "C", {}};
    // 200 also needs two prefix bytes, so the member-name path is covered as well as the library
    // name.
    record.setBool(std::string(200, 'm'), true);
    auto bytes = writeNrbf(record);
    ASSERT_TRUE(bytes);
    // 300 = 0b10_0101100: low group 0x2C with the continuation bit, then 0x02.
    EXPECT_EQ((*bytes)[kLibraryNameLength], 0xAC);
    EXPECT_EQ((*bytes)[kLibraryNameLength + 1], 0x02);
    auto read = readNrbf(*bytes);
    ASSERT_TRUE(read) << read.reason();
    EXPECT_EQ(read->libraryName, record.libraryName);
    EXPECT_EQ(read->getBool(std::string(200, 'm')), true);
}

TEST(Nrbf, EveryTruncationIsAnError) {
    const auto good = expectedHintStream({true, true, true, true, true, true, true});
    // Stops one short of the full size, so the longest cut lacks just the final MessageEnd byte.
    for (size_t n = 0; n < good.size(); ++n) {
        auto read = readNrbf(std::span(good.data(), n));
        EXPECT_FALSE(read) << "accepted a stream cut at " << n << " of " << good.size();
    }
}

TEST(Nrbf, MalformedStreamsAreErrors) {
    const auto good = expectedHintStream({false, false, false, false, false, false, false});
    // The undamaged stream must be accepted first, otherwise the failures below would say nothing
    // about the individual patches.
    ASSERT_TRUE(readNrbf(good));
    // Where member i's name (after its length byte) starts, and where the member types start.
    auto nameAt = [&](int index) {
        size_t at = kFirstMemberName;
        // Steps over one length byte and the name it measures. For index 1 that is 56 + 1 + 20 =
        // 77, and the name itself starts at 78.
        for (int i = 0; i < index; ++i) at += 1 + good[at];
        return at + 1;
    };
    // Asking for the name after the last one and backing up over its length byte gives the end of
    // the name list, 195. The type bytes then start at 195 and 202, and the library id at 209.
    const size_t binaryTypes = nameAt(7) - 1;
    const size_t primitiveTypes = binaryTypes + 7;
    const size_t classLibraryId = primitiveTypes + 7;

    // Overwrites in place, so the length and all later offsets stay the same. The replacement must
    // fit inside the stream, because std::copy does not grow it.
    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        auto b = good;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    // Shifts the rest of the stream instead of overwriting it. In the overflow case the original
    // length byte 0x10 becomes the fifth prefix byte, adding 16 << 28 = 2^32, too large for 32
    // bits.
    auto inserted = [&](size_t at, std::vector<uint8_t> with) {
        auto b = good;
        b.insert(b.begin() + static_cast<long>(at), with.begin(), with.end());
        return b;
    };
    auto withTrailingByte = good;
    withTrailingByte.push_back(0x00);
    // Equal length (19) lets it replace member 4's name without touching the length byte, so the
    // duplicate is the only defect.
    const std::string rubber = "popUpRubberComplete";  // as long as "popUpAdjustComplete"

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The prefix FF 0F decodes to 127 + (15 << 7) = 2047, far beyond the 221-byte stream. The
    // oversized member count is 256, low byte first. Offset 9 is the low byte of the major
    // version, after the record type and two ids.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"wrong first record", patched(0, {0x01})},
        {"wrong library record", patched(kLibraryRecord, {0x05})},
        {"wrong class record", patched(kClassRecord, {0x04})},
        {"version 2.0", patched(9, {2})},
        {"library name past the end", patched(kLibraryNameLength, {0xFF, 0x0F})},
        {"class name past the end", patched(kClassNameLength, {0xFF, 0x0F})},
        {"member name past the end", patched(kFirstMemberName, {0xFF, 0x0F})},
        {"five-byte length prefix overflows", inserted(kClassNameLength, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"negative member count", patched(kMemberCount, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"member count beyond the bytes", patched(kMemberCount, {0x00, 0x01, 0x00, 0x00})},
        {"root id differs from the object id", patched(kClassRecord + 1, {0x07})},
        {"duplicate member name", patched(nameAt(4), std::vector<uint8_t>(rubber.begin(), rubber.end()))},
        {"member of binary type String", patched(binaryTypes + 2, {0x01})},
        {"primitive type Char", patched(primitiveTypes + 3, {0x03})},
        {"unknown primitive type", patched(primitiveTypes, {0x63})},
        {"class refers to another library", patched(classLibraryId, {0x03})},
        {"missing MessageEnd", patched(good.size() - 1, {0x0C})},
        {"trailing bytes after MessageEnd", withTrailingByte},
    };
    for (const auto& c : cases) {
        auto read = readNrbf(c.bytes);
        EXPECT_FALSE(read) << c.what;
        // EXPECT_FALSE does not stop the test, so the reason is looked at only when the read
        // really failed.
        if (!read) {
            EXPECT_FALSE(read.reason().empty()) << c.what;
        }
    }
}

TEST(Nrbf, OversizedStreamIsRefusedUnread) {
    std::vector<uint8_t> huge(NrbfLimits::maxStreamBytes + 1, 0);
    auto read = readNrbf(huge);
    ASSERT_FALSE(read);
    // A buffer of zeros would be malformed anyway, so the message is checked to tell a size
    // refusal from a parse error.
    EXPECT_NE(read.reason().find("limit"), std::string::npos);
}

TEST(Nrbf, WriterRefusesValuesThatDoNotMatchTheirType) {
    // A Boolean carrying two bytes, where one is expected.
    NrbfClass record{"Lib", "C", {{"flag", PrimitiveType::Boolean, {1, 0}}}};
    EXPECT_FALSE(writeNrbf(record));
    // Each value is valid by itself here; the repeated name is what must be refused.
    record.members = {{"a", PrimitiveType::Boolean, {1}}, {"a", PrimitiveType::Boolean, {0}}};
    EXPECT_FALSE(writeNrbf(record));
}

}  // namespace
}  // namespace gz
