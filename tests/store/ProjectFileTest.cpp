// The project on disk: what a later launch reads back, and what it does with a file it cannot use.
#include <fstream>
#include <iterator>

#include "store/ProjectFile.h"
#include "store/StoreFixture.h"

namespace gz::test {

namespace {

// Returns no bytes when the file cannot be opened, so a comparison with a non-empty expectation
// fails instead of throwing.
std::vector<uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content, which matters where a short broken file takes the place of a full
// project.
void writeFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every pixel different, alpha included, so a flipped row or a lost channel shows.
Ref<Picture> gradient(int w, int h, PixelFormat format = PixelFormat::RGBA8) {
    Ref<Picture> p = Picture::create(w, h, format);
    std::vector<uint8_t>& raw = p->rawMutable();
    // The i / 5 term breaks the 256-byte period that i * 7 alone would have. Byte 256 becomes 51
    // instead of repeating the 0 of byte 0, so rows that were swapped or shifted do not match by
    // chance.
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 7 + i / 5);
    p->apply();
    return p;
}

}  // namespace

// Supplies the project path, a filled project and a picture comparison. Tests fill the fixture's
// store, write or snapshot it, then load into a second Manager that shares no state with the
// first, so whatever it holds must have come through the file format.
class ProjectFileTest : public StoreFixture {
protected:
    std::filesystem::path projectFile() const { return dataDir / "GramzelProject.gzp"; }

    // Fills the store with one of everything a project holds.
    void fillProject(Manager& m) {
        // Tall enough for several strips of rows; the cut and the photo item share their pixels.
        m.setCameraCaptureTexture(gradient(33, 700));
        m.setBasePixels(gradient(17, 11));
        // Sampling settings are not part of the pixel bytes. Here they differ between two pictures
        // with identical pixels, so the file has to keep them for each picture, even if it stores
        // the pixels once.
        m.basePixels->filter = FilterMode::Point;
        m.setUsgImageTexture(gradient(17, 11));
        m.usgImageTexture->anisoLevel = 16;
        m.usgImageTexture->linear = true;
        m.setShadowMaskPixels(gradient(8, 5));
        // Three bytes a pixel, unlike the other pictures, so a reader that assumes four gets the
        // wrong size.
        m.framingPhoto = gradient(40, 25, PixelFormat::RGB8);
        m.framing = {true, {0.5f, -1.25f, 0}, {1.7f, 1.7f, 1}, 6};

        auto text = std::make_shared<TextItemData>();
        text->name = "TextItem1";
        // Has letters outside ASCII, so the text has to pass through the document's encoding
        // unharmed.
        text->text = "Cześć, 2026";
        text->position = {0.1f, 0.2f, -0.3f};
        text->rotation = Quat::fromAngleZ(33);
        text->color = {0.25f, 0.5f, 0.75f, 1};
        text->opacity = 0.4f;
        m.setTextItemData(text->name, text);

        Ref<Picture> stickerPicture = gradient(12, 9);
        StickerItemRecord sticker =
            m.addStickerItem("heart_red_1", Sprite::whole(stickerPicture), stickerPicture, true);
        sticker->flipped = true;
        sticker->color = {1, 0, 0.5f, 1};
        // A duplicate shows the same picture: the file holds it once.
        m.addStickerItem("heart_red_1", Sprite::whole(stickerPicture), stickerPicture, true);

        auto usg = std::make_shared<UsgItemData>();
        // A filter name is kept as plain text; one that no code recognises must come back
        // unchanged instead of being dropped.
        usg->filter = "FilterScanNotKnownYet";
        usg->opacity = 0.8f;
        usg->color = {0.9f, 0.7f, 0.6f, 1};
        usg->currentColor = "color3";
        m.setUsgItemData(usg);
        m.addStickerMenuState("Words", {1.5f, 0, 0});
        m.setUsgTemplate("templates/usg_warm.png");
    }

    // The null check leaves this helper only, and the calling test goes on. Sizes are compared
    // besides the bytes because pictures of 2 by 6 and 3 by 4 pixels have equally many bytes.
    static void expectSamePixels(const Ref<Picture>& got, const Ref<Picture>& want, const char* what) {
        ASSERT_TRUE(got) << what;
        EXPECT_EQ(got->width(), want->width()) << what;
        EXPECT_EQ(got->height(), want->height()) << what;
        EXPECT_EQ(got->format(), want->format()) << what;
        EXPECT_TRUE(got->raw() == want->raw()) << what;
    }
};

TEST_F(ProjectFileTest, ALaterLaunchReadsBackEveryTableSlotAndSetting) {
    Manager& m = store();
    m.project.enabled = true;
    fillProject(m);
    // With true the file is in place when the call returns, so nothing has to be flushed before
    // the check below.
    m.project.saveNow(m, true);
    ASSERT_TRUE(std::filesystem::exists(projectFile()));

    Manager later;
    ASSERT_TRUE(later.project.load(later));
    EXPECT_TRUE(Log::contains("Project restored from"));

    expectSamePixels(later.cameraCaptureTexture, m.cameraCaptureTexture, "capture");
    expectSamePixels(later.basePixels, m.basePixels, "cut-out with its eraser alpha");
    expectSamePixels(later.usgImageTexture, m.usgImageTexture, "photo item picture");
    expectSamePixels(later.shadowMaskPixels, m.shadowMaskPixels, "mask");
    expectSamePixels(later.framingPhoto, m.framingPhoto, "framing photo");
    EXPECT_EQ(later.basePixels->filter, FilterMode::Point);
    EXPECT_EQ(later.usgImageTexture->anisoLevel, 16);
    EXPECT_TRUE(later.usgImageTexture->linear);
    EXPECT_TRUE(later.framing.kept);
    EXPECT_EQ(later.framing.photoPosition, (Vec3{0.5f, -1.25f, 0}));
    EXPECT_EQ(later.framing.adjustType, 6);

    TextItemRecord text = later.getTextItemData("TextItem1");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "Cześć, 2026");
    EXPECT_EQ(text->position, (Vec3{0.1f, 0.2f, -0.3f}));
    // Built again from the same angle and compared exactly. The floats in this test must survive
    // writing and reading without rounding, since EXPECT_EQ allows no tolerance.
    const Quat q = Quat::fromAngleZ(33);
    EXPECT_EQ(text->rotation.z, q.z);
    EXPECT_EQ(text->rotation.w, q.w);
    EXPECT_EQ(text->opacity, 0.4f);

    // Two items although they share one picture: storing the picture once must not merge the
    // stickers.
    ASSERT_EQ(later.stickerItems.size(), 2u);
    StickerItemRecord sticker = later.getStickerItemData("StickerItem1");
    ASSERT_TRUE(sticker && sticker->sprite);
    EXPECT_TRUE(sticker->flipped);
    EXPECT_TRUE(sticker->changeColorEnable);
    EXPECT_EQ(sticker->textureName, "heart_red_1");
    expectSamePixels(sticker->sprite->picture(), m.getStickerItemData("StickerItem1")->texture, "sticker");
    // Compares the references, not the pixels: both stickers must point to one picture again, as
    // they did before the save.
    EXPECT_EQ(later.getStickerItemData("StickerItem2")->sprite->picture(), sticker->sprite->picture());
    // Names stay unique after the restart.
    EXPECT_EQ(later.addStickerItem("star", nullptr, nullptr, false)->name, "StickerItem3");

    ASSERT_TRUE(later.usgItemData);
    EXPECT_EQ(later.usgItemData->filter, "FilterScanNotKnownYet");
    EXPECT_EQ(later.usgItemData->opacity, 0.8f);
    EXPECT_EQ(later.usgItemData->color, (Color{0.9f, 0.7f, 0.6f, 1}));
    EXPECT_EQ(later.usgItemData->currentColor, "color3");
    EXPECT_EQ(later.getStickerMenuState("Words"), (Vec3{1.5f, 0, 0}));
    EXPECT_EQ(later.usgTemplate, "templates/usg_warm.png");
}

TEST_F(ProjectFileTest, ChangesAreWrittenOnceTheyRestAndNotBefore) {
    Manager& m = store();
    m.project.enabled = true;
    m.setCameraCaptureTexture(gradient(8, 8));
    // Two frames are well short of the rest period, so this poll must leave the change waiting.
    step(2);
    m.project.poll(m);
    EXPECT_FALSE(std::filesystem::exists(projectFile())) << "written while the user was still at it";
    // Turns the rest period into frames at sixty a second, plus two to be clearly past the limit.
    step(static_cast<int>(ProjectStore::kDebounceSeconds * 60) + 2);
    m.project.poll(m);
    // Writing happens apart from poll, so the writer has to finish before the file can be looked
    // for.
    m.project.writer().flush();
    EXPECT_TRUE(std::filesystem::exists(projectFile()));
    EXPECT_FALSE(m.project.pending());
}

TEST_F(ProjectFileTest, AFileThatCannotBeUsedGivesAFreshProjectAndIsKeptBeside) {
    Manager& m = store();
    m.project.enabled = true;
    fillProject(m);
    m.project.saveNow(m, true);
    // A valid file to damage: the shortened and the altered case are both made from it.
    const std::vector<uint8_t> good = readFile(projectFile());

    std::vector<uint8_t> older = ProjectFile::pack({{ProjectFile::kDocumentSection, {}}});
    // Byte 8 is the lowest byte of the version. The checksum covers it, so without a new checksum
    // the file would be turned away as damaged before its version mattered.
    older[8] = 0;  // the version field, then the checksum made right again
    // The last four bytes hold the checksum itself and are left out of the sum; the loop stores it
    // lowest byte first.
    const uint32_t crc = ProjectFile::crc32(std::span<const uint8_t>(older.data(), older.size() - 4));
    for (int i = 0; i < 4; ++i) older[older.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    // The checksum is right, the document inside is not JSON.
    const std::string junk = "{ not json";
    // Packed in the normal way, so header and checksum are right and the failure comes only when
    // the document is parsed.
    const std::vector<uint8_t> badDocument = ProjectFile::pack(
        {{ProjectFile::kDocumentSection, {reinterpret_cast<const uint8_t*>(junk.data()), junk.size()}}});
    // keptAs is appended to the full file name, as in GramzelProject.gzp.damaged, and says is a
    // part of the one log line expected.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* keptAs;
        const char* says;
    };
    std::vector<uint8_t> flipped = good;
    // Flips a single bit and keeps the length, so only the checksum can tell.
    flipped[flipped.size() / 2] ^= 0x40;
    const std::vector<Case> cases = {
        {"cut short", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 3)}, ".damaged",
         "checksum"},
        {"one byte changed", flipped, ".damaged", "checksum"},
        {"another program's file", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         ".damaged", "not a project file"},
        {"an older format", older, ".v0", "format version 0"},
        {"a broken document", badDocument, ".damaged", "Couldn't read the project"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        writeFile(projectFile(), c.bytes);
        // Several cases end in the same .damaged name; a copy left by an earlier one could
        // otherwise be taken for this one's.
        std::filesystem::remove(projectFile().string() + c.keptAs);

        // A new Manager for each case, so the checks for an empty project cannot see what an
        // earlier case loaded.
        Manager later;
        EXPECT_FALSE(later.project.load(later));
        EXPECT_EQ(linesContaining(c.says), 1u);
        EXPECT_TRUE(Log::contains("starting a new one"));
        EXPECT_FALSE(later.cameraCaptureTexture);
        EXPECT_TRUE(later.textItems.empty());
        EXPECT_EQ(readFile(projectFile().string() + c.keptAs), c.bytes) << "the earlier file is not kept";
        // The file was moved aside and not merely copied, so the next save has nothing of the
        // user's to overwrite.
        EXPECT_FALSE(std::filesystem::exists(projectFile()));
    }

    Log::clear();
    Manager fresh;
    // The last case left no project file behind. A missing file is an ordinary first start and
    // gets its own message, not the one for a damaged file.
    EXPECT_FALSE(fresh.project.load(fresh));
    EXPECT_TRUE(Log::contains("No saved project"));
}

TEST_F(ProjectFileTest, AFileOfTheFirstFormatWithWholePicturesIsStillRead) {
    // Encoded as PNG below, with alpha that varies from pixel to pixel, so the picture has to
    // decode without any loss.
    const Ref<Picture> cut = gradient(9, 7);
    const std::vector<uint8_t> png = cut->encodePng();
    // In this format the slot names a section of the file, and the pictures table gives the pixel
    // format and filter for that same section.
    const std::string doc = R"({ "format": "gramzel-project", "version": 1,
        "slots": { "basePixels": "picture/1.png" },
        "textItems": [ { "name": "TextItem1", "text": "kept" } ],
        "pictures": { "picture/1.png": { "format": "rgba8", "filter": "point" } } })";
    std::vector<uint8_t> file = ProjectFile::pack(
        {{ProjectFile::kDocumentSection, {reinterpret_cast<const uint8_t*>(doc.data()), doc.size()}},
         {"picture/1.png", png}});
    // pack writes the current version, so the byte is set back to 1 and the checksum is worked out
    // afterwards, as it covers that byte.
    file[8] = 1;
    const uint32_t crc = ProjectFile::crc32(std::span<const uint8_t>(file.data(), file.size() - 4));
    for (int i = 0; i < 4; ++i) file[file.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    writeFile(projectFile(), file);

    Manager later;
    ASSERT_TRUE(later.project.load(later));
    expectSamePixels(later.basePixels, cut, "cut-out of the first format");
    EXPECT_EQ(later.basePixels->filter, FilterMode::Point);
    ASSERT_TRUE(later.getTextItemData("TextItem1"));
    EXPECT_EQ(later.getTextItemData("TextItem1")->text, "kept");
}

TEST_F(ProjectFileTest, UnchangedPicturesAreNotCopiedAgainOnTheMainThread) {
    Manager& m = store();
    m.project.enabled = true;
    fillProject(m);
    // The first save takes copies of all pictures; the snapshots that follow are measured against
    // it.
    m.project.saveNow(m, true);

    // Only text changes, so the next snapshot may list its pictures by section but must carry no
    // pixels for them.
    m.setTextItemData("TextItem9", std::make_shared<TextItemData>());
    ProjectSnapshot again = m.project.snapshot(m);
    for (const ProjectPicture& p : again.pictures) EXPECT_FALSE(p.pixels) << p.section << " copied again";

    // A stroke changes the cut's pixels: only that picture is taken anew.
    m.basePixels->setPixel32(0, 0, {1, 2, 3, 4});
    m.basePixels->apply();
    ProjectSnapshot afterStroke = m.project.snapshot(m);
    size_t copied = 0;
    for (const ProjectPicture& p : afterStroke.pictures) copied += p.pixels ? 1 : 0;
    // usgImageTexture began with the same bytes as the cut but is a picture of its own, so the
    // stroke does not count it as changed.
    EXPECT_EQ(copied, 1u);
}

TEST_F(ProjectFileTest, StrokesAfterTheSnapshotDoNotReachTheFileBeingWritten) {
    Manager& m = store();
    fillProject(m);
    // Made anew from the same formula and size as the cut, so later strokes on the live picture
    // cannot alter the expectation.
    const Ref<Picture> before = gradient(17, 11);
    ProjectSnapshot snapshot = m.project.snapshot(m);
    // Rubbing out the whole cut while the writer has not encoded it yet.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 17; ++x) m.basePixels->setPixel32(x, y, {9, 9, 9, 0});
    m.basePixels->apply();

    // Built only after the strokes, which is when a snapshot that still shared the live pixels
    // would give the erased cut.
    const std::vector<uint8_t> file = ProjectFile::build(snapshot);
    Result<ProjectFile::Unpacked> unpacked = ProjectFile::unpack(file);
    ASSERT_TRUE(unpacked.ok());
    Manager later;
    std::string error;
    // Goes from bytes to Manager without touching the disk, so the test covers the snapshot and
    // the format but not the writer.
    ASSERT_TRUE(later.project.apply(later, unpacked.value(), error)) << error;
    expectSamePixels(later.basePixels, before, "cut-out as it was when the snapshot was taken");
    EXPECT_EQ(m.basePixels->getPixel32(5, 5), (Color32{9, 9, 9, 0})) << "the stroke stays on the live picture";
}

TEST_F(ProjectFileTest, QuittingWritesTheLastChangeAndTheNextStartHasIt) {
    Manager& m = store();
    m.project.enabled = true;
    auto text = std::make_shared<TextItemData>();
    text->name = "TextItem1";
    text->text = "typed just before quitting";
    m.setTextItemData(text->name, text);
    // Neither poll nor saveNow has run, so quitting itself has to write the pending text before it
    // empties the store.
    m.quit();
    // What the reset at quitting empties is not written over the file.
    m.project.saveNow(m, true);

    // Finding the text shows both that quitting wrote it and that the save after the reset did not
    // replace it with an empty project.
    Manager later;
    ASSERT_TRUE(later.project.load(later));
    ASSERT_TRUE(later.getTextItemData("TextItem1"));
    EXPECT_EQ(later.getTextItemData("TextItem1")->text, "typed just before quitting");
}

}  // namespace gz::test
