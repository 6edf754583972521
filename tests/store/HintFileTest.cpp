/*
 * Checks the saved hint flags from both ends: the bytes a save puts on disk and the flags a load
 * takes back from them. Expected bytes come from a small hand-written encoder, so the store's own
 * writer is not its own judge, while odd inputs are built as NRBF records or raw bytes and written
 * over the hint file. A typical test puts bytes in place, calls load, compares the flags in
 * memory, then saves and compares the file again. Log lines are counted as well, because a broken
 * or unwritable file has to be reported once and not at each try.
 */
#include <fstream>
#include <iterator>

#include "platform/services/Nrbf.h"
#include "store/StoreFixture.h"

namespace gz::test {

namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file, so tests that
// care about the difference check for existence separately.
std::vector<uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncating matters when a short case follows a longer one: no tail of the earlier bytes is left
// behind.
void writeFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Least significant byte first, as NRBF stores integers: 1 becomes 01 00 00 00 and -1 becomes FF
// FF FF FF. The cast to unsigned keeps the shifts free of sign extension.
void appendInt32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// NRBF prefixes a string with its length in groups of seven bits, the high bit meaning that
// another byte follows. Below 128 one byte is enough; the library name used here has 62.
void appendString(std::vector<uint8_t>& out, const std::string& s) {
    out.push_back(static_cast<uint8_t>(s.size()));  // every name here is shorter than 128 bytes
    out.insert(out.end(), s.begin(), s.end());
}

// The hint-flags stream written out by hand, record by record.
std::vector<uint8_t> expectedStream(const std::array<bool, 7>& flags) {
    // The order must match the flags array: name i and flag i describe the same member, and the
    // stream links them by position alone.
    const char* names[] = {"popUpWelcomeComplete", "popUpWelcome2Complete", "popUpRubberComplete",
                           "popUpFrameComplete",   "popUpAdjustComplete",   "popUpAddObjectComplete",
                           "popUpReserved"};
    std::vector<uint8_t> s;
    s.push_back(0);  // SerializedStreamHeader: root 1, header -1, version 1.0
    appendInt32(s, 1);
    appendInt32(s, -1);
    appendInt32(s, 1);
    appendInt32(s, 0);
    s.push_back(12);  // BinaryLibrary 2
    appendInt32(s, 2);
    appendString(s, "Gramzel, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
    s.push_back(5);  // ClassWithMembersAndTypes, object 1
    appendInt32(s, 1);
    appendString(s, "NivoltaPopUpData");
    appendInt32(s, 7);
    for (const char* n : names) appendString(s, n);
    // All seven type bytes come first, then the seven details that belong to them; the two are not
    // interleaved member by member.
    for (int i = 0; i < 7; ++i) s.push_back(0);  // binary type Primitive
    for (int i = 0; i < 7; ++i) s.push_back(1);  // primitive type Boolean
    // The id of the library that holds the class, which has to equal the id given in the
    // BinaryLibrary record above.
    appendInt32(s, 2);
    // Primitive members follow as bare bytes without a tag, so one missing byte would shift each
    // flag after it.
    for (bool f : flags) s.push_back(f ? 1 : 0);
    s.push_back(11);  // MessageEnd
    return s;
}

// Uses EXPECT because an ASSERT can only return from a void function. A failed write marks the
// test as failed and yields no bytes.
std::vector<uint8_t> streamOf(const NrbfClass& record) {
    Result<std::vector<uint8_t>> bytes = writeNrbf(record);
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? bytes.value() : std::vector<uint8_t>{};
}

}  // namespace

using HintFile = StoreFixture;

TEST_F(HintFile, FirstRunCreatesTheFileInTheDocumentedLayout) {
    EXPECT_FALSE(std::filesystem::exists(hintFile()));
    // With no file, load reports false and leaves the default flags in place.
    EXPECT_FALSE(store().load());
    EXPECT_EQ(store().popUpData, NivoltaPopUpData{});

    // Once a scene is up the file exists, with each flag still false.
    loadScene("store/a");
    EXPECT_EQ(readFile(hintFile()), expectedStream({false, false, false, false, false, false, false}));

    // Sets places 0, 4 and 6, one of them through the facade method and two directly, to match the
    // expected array below.
    store().setWelcomeComplete();
    store().popUpData.popUpAdjustComplete = true;
    store().popUpData.popUpReserved = true;
    ASSERT_TRUE(store().save());
    EXPECT_EQ(readFile(hintFile()), expectedStream({true, false, false, false, true, false, true}));
}

// One flag set at a time, in a stream written by hand: a reader that loses or shifts any flag,
// the last one included, reads the wrong one back.
TEST_F(HintFile, EachFlagIsReadFromItsOwnPlace) {
    // Listed in stream order, so that index i here is also index i in the array given to
    // expectedStream.
    const std::array<bool NivoltaPopUpData::*, 7> members = {
        &NivoltaPopUpData::popUpWelcomeComplete, &NivoltaPopUpData::popUpWelcome2Complete,
        &NivoltaPopUpData::popUpRubberComplete,  &NivoltaPopUpData::popUpFrameComplete,
        &NivoltaPopUpData::popUpAdjustComplete,  &NivoltaPopUpData::popUpAddObjectComplete,
        &NivoltaPopUpData::popUpReserved};
    for (size_t set = 0; set < members.size(); ++set) {
        SCOPED_TRACE("flag " + std::to_string(set));
        std::array<bool, 7> flags{};
        flags[set] = true;
        writeFile(hintFile(), expectedStream(flags));
        // Cleared before the load, so a flag found true afterwards must have come from the file
        // and not from the round before.
        store().popUpData = {};
        ASSERT_TRUE(store().load());
        for (size_t m = 0; m < members.size(); ++m) EXPECT_EQ(store().popUpData.*members[m], m == set) << "member " << m;
        // And the file written back is the one read.
        ASSERT_TRUE(store().save());
        EXPECT_EQ(readFile(hintFile()), expectedStream(flags));
    }
}

// The fixture's directory is removed first, so the save has to make the directory as well as the
// file.
TEST_F(HintFile, SaveCreatesAMissingDataDirectory) {
    std::filesystem::remove_all(dataDir);
    EXPECT_TRUE(store().save());
    EXPECT_TRUE(std::filesystem::is_regular_file(hintFile()));
}

TEST_F(HintFile, TheReservedFlagReadFromAFileIsWrittenBackUnchanged) {
    // The second case names the seventh member as some other build might have.
    for (const char* reservedName : {"popUpReserved", "popUpShareComplete"}) {
        SCOPED_TRACE(reservedName);
        NrbfClass record;
        // The version differs from the one a save writes. The load must accept it, and the
        // comparison after the save shows the current library name back in the stream.
        record.libraryName = "Gramzel, Version=0.9.0.0, Culture=neutral, PublicKeyToken=null";
        record.className = "NivoltaPopUpData";
        for (const char* n : {"popUpWelcomeComplete", "popUpWelcome2Complete", "popUpRubberComplete",
                              "popUpFrameComplete", "popUpAdjustComplete", "popUpAddObjectComplete"})
            record.setBool(n, false);
        record.setBool("popUpWelcomeComplete", true);
        // The seventh flag is true under either name and has to survive in popUpReserved, although
        // no other code in this test touches it.
        record.setBool(reservedName, true);
        writeFile(hintFile(), streamOf(record));

        ASSERT_TRUE(store().load());
        EXPECT_TRUE(store().getWelcome());
        store().setWelcome2Complete();  // saves
        EXPECT_EQ(readFile(hintFile()), expectedStream({true, true, false, false, false, false, true}));
        store().popUpData = {};
    }
}

TEST_F(HintFile, AnUndecodableFileIsLoggedOnceKeptAndReplacedByTheNextSave) {
    NrbfClass stranger;
    stranger.libraryName = "Other";
    stranger.className = "SomethingElse";
    stranger.setBool("popUpWelcomeComplete", true);
    NrbfClass partial;
    partial.libraryName = "Gramzel";
    partial.className = "NivoltaPopUpData";
    partial.setBool("popUpWelcomeComplete", true);
    std::vector<uint8_t> truncated = expectedStream({true, true, true, true, true, true, true});
    // Cuts off the closing record and the last two flag bytes, so five of the seven values are
    // left.
    truncated.resize(truncated.size() - 3);

    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated", truncated},
        {"another class", streamOf(stranger)},
        {"missing flags", streamOf(partial)},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        Log::clear();
        store().popUpData = {};
        writeFile(hintFile(), bytes);

        // Two loads of the same broken file, to show that the second failure adds no second log
        // line.
        EXPECT_FALSE(store().load());
        EXPECT_FALSE(store().load());
        EXPECT_EQ(store().popUpData, NivoltaPopUpData{}) << "the record keeps its defaults";
        EXPECT_EQ(linesContaining("Couldn't read the hint flags"), 1u);
        EXPECT_EQ(readFile(hintFile()), bytes) << "the file stays until a save replaces it";

        // After the save the file decodes again, and the count stays at one because that load had
        // nothing to report.
        ASSERT_TRUE(store().save());
        EXPECT_TRUE(store().load());
        EXPECT_EQ(linesContaining("Couldn't read the hint flags"), 1u);
    }
}

TEST_F(HintFile, AStartOverABrokenFileShowsTheHintsAndRepairsTheFile) {
    writeFile(hintFile(), {1, 2, 3});
    loadScene("store/hints");
    EXPECT_TRUE(scene().find("FrameHint")->activeSelf());
    EXPECT_EQ(linesContaining("Couldn't read the hint flags"), 1u);
    // Decodes the file directly instead of asking the store, to prove that the flag of the hint
    // just shown reached the disk.
    Result<NivoltaPopUpData> saved = NivoltaPopUpData::decode(readFile(hintFile()));
    ASSERT_TRUE(saved.ok()) << saved.reason();
    EXPECT_TRUE(saved->popUpFrameComplete);
}

TEST_F(HintFile, AnUnwritableFileIsLoggedOnceAndTheAppGoesOn) {
    // A directory where the file belongs: no rename can replace it, whoever runs the test.
    std::filesystem::create_directory(hintFile());
    // Both saves fail, yet only the first is logged.
    EXPECT_FALSE(store().save());
    EXPECT_FALSE(store().save());
    EXPECT_EQ(linesContaining("Couldn't save the hint flags"), 1u);

    // Starting a scene with hints must neither be stopped by the unwritable file nor add another
    // log line.
    loadScene("store/hints");
    EXPECT_EQ(store().activeScene, "store/hints");
    EXPECT_TRUE(scene().find("FrameHint")->activeSelf());
    EXPECT_EQ(linesContaining("Couldn't save the hint flags"), 1u);

    // The flags in memory still hold for the rest of the run.
    store().runScene("store/a");
    step();
    // Going away and back starts the hints scene afresh; the hint stays hidden although nothing
    // could be saved.
    store().runScene("store/hints");
    step();
    EXPECT_FALSE(scene().find("FrameHint")->activeSelf());
    EXPECT_TRUE(std::filesystem::is_directory(hintFile()));
}

}  // namespace gz::test
