// The cut-out command, run in process: its arguments, its exit statuses and the picture it writes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/CutoutCommand.h"
#include "platform/render/Picture.h"
#include "platform/services/Files.h"
#include "platform/services/ImageImport.h"
#include "platform/services/TestSupport.h"
#include "platform/vision/SubjectCutout.h"
#include "support/SubjectPicture.h"

namespace gz::test {
namespace {

// Calls the cut-out command directly and checks what it refuses, what it returns and what it
// leaves on disk. Parsing is tested without any picture. The full run draws a subject whose mask
// is known, stores it turned in a tagged JPEG, and compares the alpha of the PNG that comes out
// with that mask. The last test goes through the exit statuses and looks for outputs that should
// not exist.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A camera's JPEG: the pixels stored turned, with the EXIF orientation that turns them upright.
std::vector<uint8_t> withOrientation(std::vector<uint8_t> jpeg, uint8_t orientation) {
    // The length 34 leaves out the FF E1 marker but counts its own two bytes: 2 + 6 for the Exif
    // header + 8 for the TIFF header + 2 for the entry count + 12 for the one entry + 4 for the
    // next-directory offset. It must grow if an entry is added. II means little-endian, so tag
    // 0x0112 is written 0x12, 0x01.
    const std::vector<uint8_t> app1 = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                                       0x12, 0x01, 3, 0, 1, 0, 0, 0, orientation, 0, 0, 0, 0, 0, 0, 0};
    // The segment goes right after the two-byte start-of-image marker, so the JPEG must hold at
    // least those two bytes.
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

TEST(CutoutCommandOptions, ParsesTheDocumentedOptionsAndRefusesTheRest) {
    CutoutCommandOptions o;
    std::string error;
    ASSERT_TRUE(CutoutCommandOptions::parse({"a.jpg", "-o", "out.png", "--rect", "10,20,300,400"}, o, error)) << error;
    EXPECT_EQ(o.photo, "a.jpg");
    EXPECT_EQ(o.output, "out.png");
    ASSERT_TRUE(o.rect);
    EXPECT_EQ(*o.rect, (PixelRect{10, 20, 300, 400}));

    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    // The refused boxes have, in turn, three numbers, a zero width, a negative left edge and a
    // trailing letter.
    const Bad bad[] = {
        {{"-o", "out.png"}, "no photo"},
        {{"a.jpg"}, "no output"},
        {{"a.jpg", "b.jpg", "-o", "out.png"}, "one photo"},
        {{"a.jpg", "-o", "out.png", "--rect", "10,20,300"}, "--rect wants"},
        {{"a.jpg", "-o", "out.png", "--rect", "10,20,0,400"}, "--rect wants"},
        {{"a.jpg", "-o", "out.png", "--rect", "-5,20,30,40"}, "--rect wants"},
        {{"a.jpg", "-o", "out.png", "--rect", "1,2,3,4x"}, "--rect wants"},
        {{"a.jpg", "-o", "out.png", "--rect"}, "--rect needs a value"},
        {{"a.jpg", "-o", "out.png", "--wat"}, "unknown option"},
    };
    for (const Bad& b : bad) {
        CutoutCommandOptions ignored;
        // Emptied so that the previous row's message cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(CutoutCommandOptions::parse(b.args, ignored, error)) << b.says;
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
    }
}

TEST(CutoutCommand, WritesTheUprightPhotoAtFullSizeWithTheBackgroundSeeThrough) {
    if (!subjectCutoutAvailable()) GTEST_SKIP() << kCutoutUnavailable;
    TempDir dir;
    // Upright the photo is 360 x 480; the file stores it a quarter turn counter-clockwise.
    SubjectPicture upright = makeSubjectPicture(360, 480, portraitShape);
    // Sides swapped: upright pixel (x, y) goes to column y of row 359 - x, so the top-right corner
    // (359, 0) lands at the stored top-left. Orientation 6 asks for the clockwise quarter turn
    // that undoes this.
    RgbaImage stored(480, 360);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 360; ++x)
            std::copy_n(upright.image.row(y) + 4 * x, 4, stored.row(359 - x) + 4 * y);
    Result<std::vector<uint8_t>> jpeg = encodeJpeg(stored, 95);
    ASSERT_TRUE(jpeg);
    ASSERT_TRUE(writeFileAtomically(dir / "photo.jpg", withOrientation(*jpeg, 6)));

    ASSERT_EQ(runCutoutCommand({dir / "photo.jpg", "-o", dir / "out.png"}), 0);
    Ref<Picture> out = Picture::decodePng(fileBytes(dir / "out.png"));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width(), 360);
    ASSERT_EQ(out->height(), 480);
    std::vector<uint8_t> alpha;
    // The decoded picture counts rows from the bottom and the mask from the top; reading row 479 -
    // y lines the two up index for index.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 360; ++x) alpha.push_back(out->getPixel32(x, 479 - y).a);
    EXPECT_GE(intersectionOverUnion(alpha, upright.truth), 0.9);
    // The subject keeps the photo's colours (the warm knit, give or take the JPEG).
    const Color32 head = out->getPixel32(180, 480 - 1 - 160);
    EXPECT_EQ(head.a, 255);
    EXPECT_GT(head.r, head.g + 30);

    // A box given by hand counts from the photo's top-left corner: this one reaches the bottom
    // edge, and read from the bottom it would cut off the shoulders.
    ASSERT_EQ(runCutoutCommand({dir / "photo.jpg", "-o", dir / "boxed.png", "--rect", "25,40,310,440"}), 0);
    Ref<Picture> boxed = Picture::decodePng(fileBytes(dir / "boxed.png"));
    ASSERT_TRUE(boxed);
    // Without this the boxed picture's values would follow the first picture's 172,800 and miss
    // the mask.
    alpha.clear();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 360; ++x) alpha.push_back(boxed->getPixel32(x, 479 - y).a);
    EXPECT_GE(intersectionOverUnion(alpha, upright.truth), 0.9);
}

TEST(CutoutCommand, ExitStatusSaysWhatWentWrong) {
    TempDir dir;
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // command reads it.
    std::ofstream(dir / "broken.jpg") << "not a picture";
    const std::string photo = std::string(GRAMZEL_ASSET_DIR) + "/samples/teddy.png";
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* why;
    };
    // Status 2 stands for arguments that are refused, 1 for a photo that cannot be read or an
    // output that cannot be written.
    const Case cases[] = {
        {{"--help"}, 0, "help"},
        {{}, 2, "no arguments"},
        {{photo, "-o", dir / "a.png", "--rect", "1,2"}, 2, "a broken box"},
        {{photo, "-o", dir / "b.png", "--rect", "5000,10,20,20"}, 2, "a box outside the photo"},
        {{photo, "-o", photo}, 2, "the output would overwrite the photo"},
        {{dir / "broken.jpg", "-o", dir / "c.png"}, 1, "not a picture"},
        {{dir / "missing.jpg", "-o", dir / "d.png"}, 1, "no such file"},
        {{photo, "-o", dir / "no/such/dir/e.png"}, 1, "cannot write"},
    };
    for (const Case& c : cases) {
        // Only the unwritable-folder row is skipped when the cut-out is unavailable. Testing the
        // status first also keeps args[0] away from the row with no arguments.
        if (c.status == 1 && c.args[0] == photo && !subjectCutoutAvailable()) continue;
        EXPECT_EQ(runCutoutCommand(c.args), c.status) << c.why;
    }
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
}

}  // namespace
}  // namespace gz::test
