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

// Photos are the arguments that belong to no option, and they may stand before or after options. A
// repeated --text adds a line rather than replacing the last one.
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
    BatchOptions plain;
    ASSERT_TRUE(BatchOptions::parse({"a.jpg", "-o", "out.png"}, plain, error)) << error;
    EXPECT_EQ(plain.blend, SpecialFilters::FilterType::Scan) << "the scan look unless asked otherwise";
    // Reads into the same object as before; naming the default must give the same filter as
    // leaving it out.
    ASSERT_TRUE(BatchOptions::parse({"a.jpg", "-o", "out.png", "--blend", "scan"}, plain, error)) << error;
    EXPECT_EQ(plain.blend, SpecialFilters::FilterType::Scan);

    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    // Among the refusals are numbers with trailing text such as 0.5x, which a lenient parser would
    // read as 0.5, and a template name holding a path, which could lead out of the template
    // folder. A final --text with nothing after it must be reported and not read past the end.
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
        {{"a.jpg", "-o", "out.png", "--jobs", "0"}, "--jobs wants"},
        {{"a.jpg", "-o", "out.png", "--jobs", "2.5"}, "--jobs wants"},
        {{"a.jpg", "-o", "out.png", "--cutout", "person"}, "--cutout wants"},
    };
    for (const Bad& b : bad) {
        BatchOptions ignored;
        // Cleared so that a message from the previous case cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(BatchOptions::parse(b.args, ignored, error)) << b.says;
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
    }
}

// The index counts from 0 and the number in the name from 1, so index 1 of 3 gives out-2.png. A
// single photo keeps the name as given. Only a dot within the file name, and not at its start,
// begins an extension: the one in dir.v2 is passed over, and .hidden gets .png added.
TEST(BatchOptions, SeveralPhotosGetNumberedOutputs) {
    EXPECT_EQ(batchOutputPath("out.png", 0, 1), "out.png");
    EXPECT_EQ(batchOutputPath("dir.v2/out.png", 1, 3), "dir.v2/out-2.png");
    EXPECT_EQ(batchOutputPath("dir.v2/out", 0, 2), "dir.v2/out-1.png");
    EXPECT_EQ(batchOutputPath(".hidden", 0, 2), ".hidden-1.png");
}

// A file that cannot be opened gives an empty vector and no error; the comparison of worker runs
// relies on this for the photo that was skipped.
std::vector<uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One bad photo among good ones does not stop the rest, but the command then returns 1. Numbers
// follow the position in the argument list, so the third photo is written as out-3.png and leaves
// a gap at 2.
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
    // Looks at every fourth pixel both ways, 100 rows of 205, which makes 20500 samples. More than
    // 50 green ones are needed, enough to rule out a few stray pixels.
    for (int y = 1200; y < 1600; y += 4)
        for (int x = 400; x < 1220; x += 4) green += greenish(first->getPixel32(x, y));
    EXPECT_GT(green, 50) << "the photo is visibly in the picture";

    EXPECT_EQ(runBatch({photo, "-o", dir / "single.png", "--blend", "multiply"}), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "single.png"));
    // The status separates the outcomes: 0 when everything asked for was done, 1 when a photo was
    // skipped, 2 when the command is refused and writes nothing.
    EXPECT_EQ(runBatch({"--help"}), 0);
    EXPECT_EQ(runBatch({photo}), 2);
    EXPECT_EQ(runBatch({photo, "-o", dir / "none.png", "--template", "usg_missing"}), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.png"));
}

// An output that names one of the photos, by any path, or a file that exists without --overwrite
// stops the command before it reads anything; every file stays as it was.
TEST(Batch, NeverWritesOverAPhotoAndReplacesOnlyWithOverwrite) {
    TempDir dir;
    const std::string cat = std::string(GRAMZEL_ASSET_DIR) + "/samples/cat.png";
    for (const char* name : {"me.png", "photo-1.png", "photo-2.png"})
        std::filesystem::copy_file(cat, dir / name);
    // A hard link has another name for the same file, and resolving paths does not reveal it, so
    // the check must compare the files themselves. The symlink below covers the reverse case,
    // where the photo is given through an alias.
    std::filesystem::create_hard_link(dir / "me.png", dir / "linked.png");
    std::filesystem::create_symlink(dir / "me.png", dir / "alias.png");
    std::ofstream(dir / "taken.png") << "keep me";
    const std::vector<uint8_t> original = bytesOf(cat);

    struct Case {
        std::vector<std::string> args;
        const char* why;
        const char* says;
    };
    const char* const isPhoto = "is the photo";
    // In the numbered case the outputs are photo-1.png and photo-2.png, and the first of them is
    // the second photo given. Every output has to be compared with every photo, not just with the
    // one it is made from. Refusals that concern a photo hold with --overwrite too.
    const Case refused[] = {
        {{dir / "me.png", "-o", dir / "me.png"}, "the photo itself", isPhoto},
        {{dir / "me.png", "-o", dir / "me.png", "--overwrite"}, "the photo itself, even with --overwrite", isPhoto},
        {{dir / "me.png", "-o", dir / "linked.png", "--overwrite"}, "a hard link to the photo", isPhoto},
        {{dir / "alias.png", "-o", dir / "./me.png", "--overwrite"}, "the photo through a symlink", isPhoto},
        {{dir / "photo-2.png", dir / "photo-1.png", "-o", dir / "photo.png", "--overwrite"},
         "a numbered output that is the second photo", isPhoto},
        {{dir / "me.png", "-o", dir / "taken.png"}, "an existing file without --overwrite",
         "exists; --overwrite replaces it"},
    };
    for (const Case& c : refused) {
        // Captured for each case so that the message is checked together with the status; status 2
        // alone would not tell which rule stopped the command.
        testing::internal::CaptureStderr();
        EXPECT_EQ(runBatch(c.args), 2) << c.why;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.says), std::string::npos)
            << c.why << ": " << said;
    }
    // Compared byte for byte with the source, as a rewritten photo might look the same and still
    // have lost something.
    for (const char* name : {"me.png", "photo-1.png", "photo-2.png"}) EXPECT_EQ(bytesOf(dir / name), original) << name;
    EXPECT_EQ(bytesOf(dir / "taken.png"), (std::vector<uint8_t>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
    EXPECT_FALSE(std::filesystem::exists(dir / "photo.png"));

    // The same call as the last refused one, now with --overwrite, so the option alone makes the
    // difference.
    EXPECT_EQ(runBatch({dir / "me.png", "-o", dir / "taken.png", "--overwrite"}), 0);
    EXPECT_TRUE(Picture::decodePng(bytesOf(dir / "taken.png"), nullptr, true));
    EXPECT_EQ(bytesOf(dir / "me.png"), original);
}

// Runs the same photos with one job and with three and expects equal pictures. The broken photo
// stands second so that a gap falls in the middle of the order.
TEST(Batch, WorkerProcessesWriteWhatOneProcessWritesInThePhotosOrder) {
    TempDir dir;
    std::ofstream(dir / "broken.jpg") << "not a picture";
    const std::string samples = std::string(GRAMZEL_ASSET_DIR) + "/samples/";
    const std::vector<std::string> photos = {samples + "cat.png", dir / "broken.jpg", samples + "face.png",
                                             samples + "teddy.png"};
    struct Run {
        std::string out, err;
        int status;
        std::vector<std::vector<uint8_t>> files;
    };
    auto run = [&](const std::string& jobs) {
        std::vector<std::string> args = photos;
        // The job count is part of the name, so the second run does not meet the files of the
        // first, which would be refused without --overwrite.
        const std::string out = dir / ("jobs" + jobs + ".png");
        args.insert(args.end(), {"-o", out, "--jobs", jobs});
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Run r;
        r.status = runBatch(args);
        r.out = testing::internal::GetCapturedStdout();
        r.err = testing::internal::GetCapturedStderr();
        // One entry per photo, also for the broken one, whose missing file reads as empty. Indices
        // in files therefore match those in photos.
        for (size_t i = 0; i < photos.size(); ++i) r.files.push_back(bytesOf(batchOutputPath(out, i, photos.size())));
        return r;
    };
    const Run one = run("1"), three = run("3");
    EXPECT_EQ(three.status, 1);
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(three.err.find("skipped " + photos[1]), std::string::npos) << three.err;
    // Every photo's line in order, each naming its own output.
    const std::string out = dir / "jobs3";
    // Workers may finish in any order, so the lines must be put back into the order of the photos
    // before they are printed. The skipped photo has no line here; it is reported on the error
    // stream.
    EXPECT_EQ(three.out, photos[0] + " -> " + out + "-1.png\n" + photos[2] + " -> " + out + "-3.png\n" + photos[3] +
                             " -> " + out + "-4.png\n");
    for (size_t i : {0u, 2u, 3u}) {
        ASSERT_FALSE(three.files[i].empty()) << i;
        EXPECT_EQ(three.files[i], one.files[i]) << "photo " << i << " is the same picture either way";
    }
    // Two different photos must give different pictures; otherwise the equality above would also
    // hold if every output showed the same one.
    EXPECT_NE(three.files[0], three.files[2]);
    EXPECT_TRUE(three.files[1].empty());
}

// Renders one photo twice, with and without the cut-out, and compares how much green background
// and warm subject remain in the results.
TEST(Batch, TheSubjectCutOutLeavesTheBackgroundBehind) {
    if (!subjectCutoutAvailable()) GTEST_SKIP() << kCutoutUnavailable;
    TempDir dir;
    // A green background around a warm subject; the template has no green at all.
    SubjectPicture p = makeSubjectPicture(600, 800, portraitShape);
    Ref<Picture> photo = Picture::create(600, 800);
    // The rows of the two pictures run in opposite directions, so row 0 is filled from row 799;
    // otherwise the subject would stand on its head. Each row is 600 pixels of 4 bytes.
    for (int y = 0; y < 800; ++y) std::copy_n(p.image.row(799 - y), 600 * 4, photo->rowMutable(y).data());
    ASSERT_TRUE(writeFileAtomically(dir / "photo.png", photo->encodePng()));
    photo->destroy();

    // Samples every third pixel in both directions. The counts mean something only in comparison,
    // which works because both outputs come from the same template and ratio.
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
    // The second list is copied before the common options are added, so index 2 is still the
    // output path, which is replaced below.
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
    // The limits are relative to the plain picture: with 4000 green samples there, fewer than 200
    // may remain. The subject may lose up to a fifth of its warm samples, which leaves room for a
    // soft or slightly tight edge.
    EXPECT_LT(liftedGreen, plainGreen / 20) << "and is gone with it";
    EXPECT_GT(liftedWarm, plainWarm * 8 / 10) << "the subject stays";
}

}  // namespace
}  // namespace gz::test
