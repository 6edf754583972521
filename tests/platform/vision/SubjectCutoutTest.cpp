// The subject cut-out on generated pictures whose true mask is known, the face search on the
// generated sample portrait, and the worker-thread job.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/services/ImageImport.h"
#include "platform/vision/SubjectCutout.h"
#include "support/SubjectPicture.h"

namespace gz::test {
namespace {

ImageView viewOf(const RgbaImage& image) {
    return {image.pixels.data(), image.width, image.height, static_cast<size_t>(image.width) * 4, false};
}

bool blob(float u, float v) {
    const float x = (u - 0.34f) / 0.2f, y = (v - 0.45f) / 0.28f;
    // An ellipse with a notch bitten out of its right side, so the shape is not convex.
    const float nx = (u - 0.53f) / 0.07f, ny = (v - 0.45f) / 0.08f;
    return x * x + y * y <= 1 && nx * nx + ny * ny > 1;
}

TEST(SubjectCutout, FindsTheSubjectOfGeneratedPictures) {
    if (!subjectCutoutAvailable()) GTEST_SKIP() << kCutoutUnavailable;
    struct Case {
        const char* name;
        int width, height;
        bool (*shape)(float, float);
        std::optional<PixelRect> rect;  // none: the default box
        Backdrop backdrop = Backdrop::Leaves;
    };
    const Case cases[] = {
        {"portrait, the default box", 1024, 1024, portraitShape, std::nullopt},
        {"tall portrait, a box around it", 768, 1024, portraitShape, PixelRect{90, 60, 590, 964}},
        {"notched blob off centre", 1024, 768, blob, PixelRect{100, 90, 420, 590}},
        {"small picture", 240, 180, blob, PixelRect{24, 22, 100, 136}},
        // The backdrop beside the head is brighter than anything outside the box.
        {"portrait on a soft backdrop, the default box", 1024, 1024, portraitShape, std::nullopt, Backdrop::Soft},
        {"portrait on a soft backdrop, a box around it", 768, 1024, portraitShape, PixelRect{90, 60, 590, 964},
         Backdrop::Soft},
    };
    // Each on three different textures: the colour models start from random seeds, and a
    // texture that lands them badly must not lose the subject.
    for (const Case& c : cases)
        for (int seed : {1, 2, 3}) {
            SubjectPicture p = makeSubjectPicture(c.width, c.height, c.shape, seed, c.backdrop);
            Result<AlphaMask> mask = cutOutSubject(viewOf(p.image), c.rect);
            ASSERT_TRUE(mask) << c.name << ", texture " << seed << ": " << mask.reason();
            ASSERT_EQ(mask->width, c.width) << c.name;
            ASSERT_EQ(mask->height, c.height) << c.name;
            EXPECT_GE(intersectionOverUnion(mask->alpha, p.truth), 0.9) << c.name << ", texture " << seed;
        }
}

// The sample portrait: a face over a sweater whose shoulders run out of the bottom and the sides,
// on a soft backdrop that glows brightest just right of the head.
TEST(SubjectCutout, TheSamplePortraitKeepsItsShouldersAndLosesTheBackdropBesideTheHead) {
    if (!subjectCutoutAvailable()) GTEST_SKIP() << kCutoutUnavailable;
    Result<RgbaImage> portrait = readImageFile(std::string(GRAMZEL_ASSET_DIR) + "/samples/face.png", 0);
    ASSERT_TRUE(portrait) << portrait.reason();
    Result<AlphaMask> mask = cutOutSubject(viewOf(*portrait), std::nullopt);
    ASSERT_TRUE(mask) << mask.reason();
    auto at = [&](int x, int y) { return mask->alpha[static_cast<size_t>(y) * mask->width + x]; };
    struct Spot {
        const char* what;
        int x, y;  // from the top-left of the 1024 x 1024 portrait
        bool subject;
    };
    const Spot spots[] = {
        {"the face", 512, 560, true},
        {"the hair", 300, 500, true},
        {"the sweater's middle", 512, 990, true},
        {"the left shoulder", 180, 960, true},
        {"the right shoulder", 850, 960, true},
        {"the glow right of the head", 840, 250, false},
        {"the backdrop right of the hair", 860, 520, false},
        {"the backdrop left of the head", 150, 350, false},
        {"a top corner", 40, 40, false},
    };
    for (const Spot& s : spots) {
        if (s.subject) EXPECT_GE(at(s.x, s.y), 200) << s.what;
        else EXPECT_LE(at(s.x, s.y), 50) << s.what;
    }
}

TEST(SubjectCutout, TheEdgeIsSoftForAFewPixelsOnly) {
    if (!subjectCutoutAvailable()) GTEST_SKIP() << kCutoutUnavailable;
    SubjectPicture p = makeSubjectPicture(1024, 768, blob);
    Result<AlphaMask> mask = cutOutSubject(viewOf(p.image), PixelRect{100, 90, 420, 590});
    ASSERT_TRUE(mask) << mask.reason();
    // Along the row through the blob's middle: opaque inside, clear outside, and between them on
    // each side a ramp of partly see-through pixels a few wide.
    const int y = static_cast<int>(0.45f * 768);
    const uint8_t* row = mask->alpha.data() + static_cast<size_t>(y) * 1024;
    EXPECT_EQ(row[40], 0);
    EXPECT_EQ(row[int(0.34f * 1024)], 255);
    EXPECT_EQ(row[900], 0);
    int soft = 0;
    for (int x = 0; x < int(0.34f * 1024); ++x) soft += row[x] > 8 && row[x] < 247;
    EXPECT_GE(soft, 1);
    EXPECT_LE(soft, 12);
}

TEST(SubjectCutout, RefusesEmptyPicturesAndBoxesOutsideThem) {
    if (!subjectCutoutAvailable()) GTEST_SKIP() << kCutoutUnavailable;
    SubjectPicture p = makeSubjectPicture(64, 48, blob);
    EXPECT_FALSE(cutOutSubject(ImageView{}, std::nullopt));
    EXPECT_FALSE(cutOutSubject(viewOf(p.image), PixelRect{70, 0, 20, 20}));
    EXPECT_FALSE(cutOutSubject(viewOf(p.image), PixelRect{0, 0, 0, 10}));
}

TEST(SubjectCutout, TheFrameStartsAroundTheFaceAndBody) {
    struct Case {
        std::optional<PixelRect> face;
        bool bottomUp;
        PixelRect expected;
    };
    const Case cases[] = {
        // No face: a centred box of 90 %.
        {std::nullopt, false, {50, 40, 900, 720}},
        // Three faces across, from half a face above the head down to the bottom edge.
        {PixelRect{400, 200, 200, 240}, false, {200, 80, 600, 720}},
        // Clipped at the picture's left edge.
        {PixelRect{20, 200, 200, 240}, false, {0, 80, 420, 720}},
        // Rows from the bottom: the same box seen from below.
        {PixelRect{400, 800 - 440, 200, 240}, true, {200, 0, 600, 720}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(subjectRectangle(1000, 800, c.face, c.bottomUp), c.expected)
            << (c.face ? c.face->x : -1) << (c.bottomUp ? " from below" : "");
}

TEST(SubjectCutout, FindsTheFaceOfTheSamplePortraitAndNoneInATexture) {
    if (!subjectCutoutAvailable()) GTEST_SKIP() << kCutoutUnavailable;
    Result<RgbaImage> portrait = readImageFile(std::string(GRAMZEL_ASSET_DIR) + "/samples/face.png", 0);
    ASSERT_TRUE(portrait) << portrait.reason();
    std::optional<PixelRect> face = findFace(viewOf(*portrait));
    ASSERT_TRUE(face) << "no face in the generated portrait";
    // The painted face: eyes at about (430..590, 470), mouth at (512, 670) from the top.
    EXPECT_LT(face->x, 430);
    EXPECT_GT(face->xMax(), 590);
    EXPECT_LT(face->y, 470);
    EXPECT_GT(face->yMax(), 620);
    EXPECT_LT(face->width, 600);

    // The same portrait upside down in memory, read as rows from the bottom, is the same face.
    RgbaImage flipped = *portrait;
    for (int y = 0; y < flipped.height; ++y)
        std::copy(portrait->row(flipped.height - 1 - y), portrait->row(flipped.height - 1 - y) + flipped.width * 4,
                  flipped.row(y));
    ImageView below = viewOf(flipped);
    below.bottomUp = true;
    std::optional<PixelRect> seenFromBelow = findFace(below);
    ASSERT_TRUE(seenFromBelow);
    EXPECT_NEAR(seenFromBelow->y, flipped.height - face->yMax(), 8);

    SubjectPicture texture = makeSubjectPicture(512, 512, [](float, float) { return false; });
    EXPECT_FALSE(findFace(viewOf(texture.image)));
}

TEST(SubjectCutoutJob, RunsOnAPictureAndCanBeCancelled) {
    if (!subjectCutoutAvailable()) GTEST_SKIP() << kCutoutUnavailable;
    SubjectPicture p = makeSubjectPicture(640, 640, portraitShape);
    // The picture's rows run from the bottom.
    std::vector<uint8_t> px(p.image.pixels.size());
    for (int y = 0; y < 640; ++y) std::copy(p.image.row(639 - y), p.image.row(639 - y) + 640 * 4, px.data() + y * 640 * 4);
    Ref<Picture> picture = Picture::adopt(640, 640, PixelFormat::RGBA8, std::move(px));

    SubjectCutoutJob job(*picture);
    picture->destroy();  // the job works on its own copy
    for (int i = 0; i < 3000 && job.state() == SubjectCutoutJob::State::Running; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(job.state(), SubjectCutoutJob::State::Done) << job.error();
    std::vector<uint8_t> fromTop(job.mask().alpha.size());
    for (int y = 0; y < 640; ++y)
        std::copy_n(job.mask().alpha.data() + (639 - y) * 640, 640, fromTop.data() + y * 640);
    EXPECT_GE(intersectionOverUnion(fromTop, p.truth), 0.9);

    Ref<Picture> again = Picture::create(640, 640);
    SubjectCutoutJob cancelled(*again);
    cancelled.cancel();
    for (int i = 0; i < 3000 && cancelled.state() == SubjectCutoutJob::State::Running; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(cancelled.state(), SubjectCutoutJob::State::Cancelled);
    again->destroy();
    // Destroying a job that still runs waits for it instead of leaving a thread on freed pixels.
    Ref<Picture> third = Picture::create(640, 640);
    { SubjectCutoutJob dropped(*third); }
    third->destroy();
}

}  // namespace
}  // namespace gz::test
