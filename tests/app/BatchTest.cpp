// The render command, run in process: its arguments, its outputs and what the pictures show.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/Batch.h"
#include "platform/render/Picture.h"
#include "platform/services/Files.h"
#include "platform/services/TestSupport.h"
#include "platform/vision/SubjectCutout.h"
#include "support/SubjectPicture.h"

namespace gz::test {
namespace {

TEST(BatchOptions, ParsesTheDocumentedOptionsAndRefusesTheRest) {
    BatchOptions o;
    std::string error;
    ASSERT_TRUE(BatchOptions::parse({"a.jpg", "-o", "out.png", "b.jpg", "--template", "usg_wide", "--blend", "multiply",
                                     "--ratio", "16:9", "--opacity", "0.5", "--text", "One", "--text", "Two"},
                                    o, error))
        << error;
    EXPECT_EQ(o.photos, (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(o.output, "out.png");
    EXPECT_EQ(o.templateName, "usg_wide");
    EXPECT_EQ(o.blend, SpecialFilters::FilterType::Multiply);
    EXPECT_EQ(o.ratio, "16:9");
    EXPECT_FLOAT_EQ(o.opacity, 0.5f);
    EXPECT_EQ(o.texts, (std::vector<std::string>{"One", "Two"}));

    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    const Bad bad[] = {
        {{"-o", "out.png"}, "no photo"},
        {{"a.jpg"}, "no output"},
        {{"a.jpg", "-o", "out.png", "--blend", "darken"}, "--blend wants"},
        {{"a.jpg", "-o", "out.png", "--ratio", "7:5"}, "--ratio wants"},
        {{"a.jpg", "-o", "out.png", "--opacity", "1.5"}, "--opacity wants"},
        {{"a.jpg", "-o", "out.png", "--opacity", "0.5x"}, "--opacity wants"},
        {{"a.jpg", "-o", "out.png", "--template", "../../etc/x"}, "--template wants"},
        {{"a.jpg", "-o", "out.png", "--text"}, "--text needs a value"},
        {{"a.jpg", "-o", "out.png", "--frobnicate"}, "unknown option"},
        {{"a.jpg", "-o", "out.png", "--cutout", "person"}, "--cutout wants"},
    };
    for (const Bad& b : bad) {
        BatchOptions ignored;
        error.clear();
        EXPECT_FALSE(BatchOptions::parse(b.args, ignored, error)) << b.says;
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
    }
}

TEST(BatchOptions, SeveralPhotosGetNumberedOutputs) {
    EXPECT_EQ(batchOutputPath("out.png", 0, 1), "out.png");
    EXPECT_EQ(batchOutputPath("dir.v2/out.png", 1, 3), "dir.v2/out-2.png");
    EXPECT_EQ(batchOutputPath("dir.v2/out", 0, 2), "dir.v2/out-1.png");
    EXPECT_EQ(batchOutputPath(".hidden", 0, 2), ".hidden-1.png");
}

std::vector<uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Batch, WritesOnePictureAPhotoSkipsBadOnesAndFailsThen) {
    TempDir dir;
    std::ofstream(dir / "broken.jpg") << "not a picture";
    const std::string photo = std::string(GRAMZEL_ASSET_DIR) + "/samples/cat.png";
    const std::string out = dir / "out.png";

    // The photo is laid in with Original at full opacity, so its pixels show as they are.
    EXPECT_EQ(runBatch({photo, dir / "broken.jpg", photo, "-o", out, "--blend", "original", "--opacity", "1",
                        "--ratio", "1:1", "--text", "Hello"}),
              1);
    Ref<Picture> first = Picture::decodePng(bytesOf(dir / "out-1.png"), nullptr, true);
    ASSERT_TRUE(first);
    EXPECT_FALSE(std::filesystem::exists(dir / "out-2.png")) << "the broken photo wrote nothing";
    EXPECT_TRUE(std::filesystem::exists(dir / "out-3.png"));

    // The app's save: the template (1080 x 1440) at 1.5 times (the clip truncates), without alpha.
    EXPECT_EQ(first->width(), 1620);
    EXPECT_NEAR(first->height(), 2160, 1);
    EXPECT_EQ(first->format(), PixelFormat::RGB8);
    // The cat's green eyes sit left and right of the centre, a little above it, where the template
    // itself has no green at all.
    auto greenish = [](Color32 c) { return c.g > 120 && c.g > c.r + 30 && c.g > c.b + 30; };
    int green = 0;
    for (int y = 1200; y < 1600; y += 4)
        for (int x = 400; x < 1220; x += 4) green += greenish(first->getPixel32(x, y));
    EXPECT_GT(green, 50) << "the photo is visibly in the picture";

    EXPECT_EQ(runBatch({photo, "-o", dir / "single.png", "--blend", "multiply"}), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "single.png"));
    EXPECT_EQ(runBatch({"--help"}), 0);
    EXPECT_EQ(runBatch({photo}), 2);
    EXPECT_EQ(runBatch({photo, "-o", dir / "none.png", "--template", "usg_missing"}), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.png"));
}

TEST(Batch, TheSubjectCutOutLeavesTheBackgroundBehind) {
    if (!subjectCutoutAvailable()) GTEST_SKIP() << kCutoutUnavailable;
    TempDir dir;
    // A green background around a warm subject; the template has no green at all.
    SubjectPicture p = makeSubjectPicture(600, 800, portraitShape);
    Ref<Picture> photo = Picture::create(600, 800);
    for (int y = 0; y < 800; ++y) std::copy_n(p.image.row(799 - y), 600 * 4, photo->rowMutable(y).data());
    ASSERT_TRUE(writeFileAtomically(dir / "photo.png", photo->encodePng()));
    photo->destroy();

    auto count = [&](const std::string& out) {
        Ref<Picture> picture = Picture::decodePng(bytesOf(out), nullptr, true);
        int green = 0, warm = 0;
        for (int y = 0; y < picture->height(); y += 3)
            for (int x = 0; x < picture->width(); x += 3) {
                const Color32 c = picture->getPixel32(x, y);
                green += c.g > c.r + 40 && c.g > c.b + 10;
                warm += c.r > c.g + 60 && c.r > c.b + 80;
            }
        return std::pair{green, warm};
    };
    const std::vector<std::string> common = {"--blend", "original", "--opacity", "1", "--ratio", "3:4"};
    std::vector<std::string> plain = {dir / "photo.png", "-o", dir / "plain.png"}, lifted = plain;
    plain.insert(plain.end(), common.begin(), common.end());
    lifted[2] = dir / "lifted.png";
    lifted.insert(lifted.end(), common.begin(), common.end());
    lifted.insert(lifted.end(), {"--cutout", "subject"});
    ASSERT_EQ(runBatch(plain), 0);
    ASSERT_EQ(runBatch(lifted), 0);
    const auto [plainGreen, plainWarm] = count(dir / "plain.png");
    const auto [liftedGreen, liftedWarm] = count(dir / "lifted.png");
    EXPECT_GT(plainGreen, 2000) << "the background shows without the cut-out";
    EXPECT_LT(liftedGreen, plainGreen / 20) << "and is gone with it";
    EXPECT_GT(liftedWarm, plainWarm * 8 / 10) << "the subject stays";
}

}  // namespace
}  // namespace gz::test
