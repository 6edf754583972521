// "Remove background" on the cut-out and mask brush screens as the app loads them, on a generated
// photo whose subject is known.
#include <chrono>
#include <thread>

#include "cutout/AutoCutout.h"
#include "cutout/CropPolygon.h"
#include "cutout/CutoutFixture.h"
#include "cutout/FrameAroundSubject.h"
#include "cutout/ImageCrop.h"
#include "cutout/ShadowCrop.h"
#include "framing/AdjustFrame.h"
#include "framing/FramePhotoAroundSubject.h"
#include "platform/core/Log.h"
#include "platform/input/BoxCollider.h"
#include "platform/input/Input.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/services/ImageImport.h"
#include "platform/vision/SubjectCutout.h"
#include "support/SubjectPicture.h"

namespace gz::test {

class RemoveBackground : public CutoutFixture {
protected:
    static constexpr int kW = 480, kH = 640;

    void SetUp() override {
        CutoutFixture::SetUp();
        store().popUpData.popUpWelcomeComplete = store().popUpData.popUpWelcome2Complete = true;
        store().popUpData.popUpRubberComplete = true;
        store().save();
        subject = makeSubjectPicture(kW, kH, portraitShape);
        // The capture as the framing leaves it: RGB, rows from the bottom.
        capture = Picture::create(kW, kH, PixelFormat::RGB8);
        for (int y = 0; y < kH; ++y) {
            uint8_t* row = capture->rowMutable(y).data();
            const uint8_t* src = subject.image.row(kH - 1 - y);
            for (int x = 0; x < kW; ++x) row[3 * x] = src[4 * x], row[3 * x + 1] = src[4 * x + 1], row[3 * x + 2] = src[4 * x + 2];
        }
        capture->apply();
        store().setCameraCaptureTexture(capture);
    }

    void open(const std::string& name) {
        loadScene(name);
        step(2);
        ASSERT_EQ(scene().name, name);
    }
    void tapNode(const std::string& path) {
        Node* n = scene().find(path);
        ASSERT_TRUE(n && n->activeInHierarchy()) << path;
        auto* c = n->get<BoxCollider>();
        ASSERT_TRUE(c) << path;
        shell->tapWorld(c->bounds().center.xy());
        step(2);
    }
    Node* node(const std::string& path) { return scene().find(path); }
    // Frames, with the worker given time between them, until `done` holds (at most ten seconds).
    template <class F>
    bool stepUntil(F done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            step();
        }
        return done();
    }
    // The truth inside the cut (rows from the bottom, as pictures hold them).
    std::vector<uint8_t> truthIn(const PixelRect& r) const {
        std::vector<uint8_t> out;
        for (int y = r.y; y < r.yMax(); ++y)
            for (int x = r.x; x < r.xMax(); ++x)
                out.push_back(subject.truth[static_cast<size_t>(kH - 1 - y) * kW + x] * 255);
        return out;
    }
    // The subject with a margin of background: the frame a user would draw.
    void frameTheSubject() {
        node("FrameRoot/Frame")->get<FrameAroundSubject>()->placeFrame({40, 0, 400, 600});
        step(2);
    }

    SubjectPicture subject;
    Ref<Picture> capture;
};

TEST_F(RemoveBackground, OpensTheEraserWithTheSubjectAsTheCutsAlpha) {
    open("CutOut");
    frameTheSubject();
    tapNode("Confirm");
    const std::optional<PixelRect> cut = node("FrameRoot/Frame")->get<CropPolygon>()->cutRect();
    ASSERT_TRUE(cut);
    Ref<Picture> before = store().getBasePixels();
    ASSERT_TRUE(before);
    tapNode("Choice/RemoveBackground");
    EXPECT_TRUE(node("Busy")->activeSelf()) << "the busy indicator shows while it works";
    EXPECT_EQ(scene().name, "CutOut");

    ASSERT_TRUE(stepUntil([&] { return scene().name == "Eraser"; }));
    step(2);
    auto* eraser = node("Work/Picture")->get<ImageCrop>();
    Ref<Picture> cutWithAlpha = store().getBasePixels();
    ASSERT_TRUE(cutWithAlpha);
    EXPECT_EQ(eraser->_spriteRenderer->sprite->picture(), cutWithAlpha.get()) << "the eraser works on the result";
    ASSERT_EQ(eraser->colors.size(), static_cast<size_t>(cut->width) * cut->height);
    std::vector<uint8_t> alpha;
    for (const Color& c : eraser->colors) alpha.push_back(toByte(c.a));
    EXPECT_GE(intersectionOverUnion(alpha, truthIn(*cut)), 0.9);

    // Restore brings back the photo's own colours where the background was taken away.
    const int bx = 2, by = cut->height / 2;  // background, left of the shoulders
    ASSERT_LT(alpha[static_cast<size_t>(by) * cut->width + bx], 128);
    eraser->ChangeValueOpacity(1);
    eraser->dab(bx, by);
    const Color32 restored = cutWithAlpha->getPixel32(bx, by);
    const Color32 photo = capture->getPixel32(cut->x + bx, cut->y + by);
    EXPECT_EQ(restored.a, 255);
    EXPECT_EQ(restored.r, photo.r);
    EXPECT_EQ(restored.g, photo.g);
}

TEST_F(RemoveBackground, BackWhileItWorksCancelsAndLeavesTheCutAsItWas) {
    open("CutOut");
    frameTheSubject();
    tapNode("Confirm");
    Ref<Picture> before = store().getBasePixels();
    const std::vector<uint8_t> pixels = before->raw();
    tapNode("Choice/RemoveBackground");
    ASSERT_TRUE(node("Busy")->activeSelf());

    shell->key(Key::Back);
    step();
    EXPECT_EQ(scene().name, "CutOut") << "back cancels instead of leaving";
    EXPECT_FALSE(node("Busy")->activeSelf());
    // Well past the time the work takes: nothing arrives late.
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        step();
    }
    EXPECT_EQ(scene().name, "CutOut");
    EXPECT_EQ(store().getBasePixels(), before);
    EXPECT_EQ(store().getBasePixels()->raw(), pixels);

    // The next back leaves the screen as before.
    shell->key(Key::Back);
    step(2);
    EXPECT_EQ(scene().name, "Framing");
}

TEST_F(RemoveBackground, AFrameInsideThePersonGivesNoResultAndKeepsTheCut) {
    open("CutOut");
    // Inside the head only: nothing in the frame looks unlike what lies around it.
    node("FrameRoot/Frame")->get<FrameAroundSubject>()->placeFrame({200, 400, 80, 80});
    step(2);
    tapNode("Confirm");
    Ref<Picture> before = store().getBasePixels();
    const std::vector<uint8_t> pixels = before->raw();
    tapNode("Choice/RemoveBackground");
    auto* cutout = node("AutoCutout")->get<AutoCutout>();
    ASSERT_TRUE(stepUntil([&] { return !cutout->isBusy(); }));
    step(2);
    EXPECT_EQ(scene().name, "CutOut");
    EXPECT_TRUE(Log::contains("AutoCutout: no subject found"));
    EXPECT_TRUE(node("NoSubject/Panel")->activeSelf()) << "the user is told";
    EXPECT_EQ(store().getBasePixels(), before);
    EXPECT_EQ(store().getBasePixels()->raw(), pixels);
    EXPECT_TRUE(node("Choice")->activeSelf()) << "the other ways stay open";
}

TEST_F(RemoveBackground, TheMaskBrushGetsTheBackgroundPainted) {
    // The cut: the subject with a margin, as the cut-out screen leaves it.
    Ref<Picture> base = Picture::create(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) base->setPixel32(x, y, capture->getPixel32(x, y));
    base->apply();
    store().setBasePixels(base);
    open("MaskBrush");
    auto* brush = node("MaskBrush")->get<ShadowCrop>();
    ASSERT_TRUE(brush->transparent);
    tapNode("RemoveBackground");
    auto* auto_ = node("AutoCutout")->get<AutoCutout>();
    ASSERT_TRUE(stepUntil([&] { return !auto_->isBusy(); }));
    EXPECT_FALSE(node("Busy")->activeSelf());

    // The merge shows the subject and hides the background.
    Ref<Picture> merged = ShadowCrop::merge(*base, *brush->transparent);
    std::vector<uint8_t> alpha;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) alpha.push_back(merged->getPixel32(x, y).a);
    EXPECT_GE(intersectionOverUnion(alpha, truthIn({0, 0, kW, kH})), 0.85);
    EXPECT_EQ(merged->getPixel32(5, kH - 5).a, 0) << "a top corner is background";
    EXPECT_GT(merged->getPixel32(kW / 2, kH * 2 / 3).a, 240) << "the head stays";
    EXPECT_EQ(scene().name, "MaskBrush");
}

// The generated sample portrait: a face the cascade finds, with air above the head.
TEST_F(RemoveBackground, TheFrameStartsAroundTheFaceAndBody) {
    if (!subjectCutoutAvailable()) GTEST_SKIP() << kCutoutUnavailable;
    Ref<Picture> portrait = loadImage(std::string(GRAMZEL_ASSET_DIR) + "/samples/face.png", 1024, false);
    ASSERT_TRUE(portrait);
    store().setCameraCaptureTexture(portrait);
    open("CutOut");
    auto* frame = node("FrameRoot/Frame")->get<CropPolygon>();
    const Vec2 start = frame->size;
    ASSERT_TRUE(stepUntil([&] { return frame->size != start; })) << "the frame moved to the face";
    step(2);
    const Bounds photo = node("PhotoArea/Photo")->get<SpriteRenderer>()->bounds();
    const Vec3 c = frame->transform().position();
    // Centred on the face across, down to the bottom edge, the head's top inside it.
    EXPECT_NEAR(c.x, photo.center.x, photo.size.x * 0.05f);
    EXPECT_NEAR(c.y - frame->size.y, photo.center.y - photo.size.y * 0.5f, 1e-3f);
    const float hairTop = photo.center.y + photo.size.y * (0.5f - 90.0f / 1024);
    EXPECT_GT(c.y + frame->size.y, hairTop - photo.size.y * 0.15f);
    EXPECT_GT(frame->size.x, photo.size.x * 0.3f) << "the shoulders are in";
}

TEST_F(RemoveBackground, AFrameTheUserMovedStaysWhereItIs) {
    if (!subjectCutoutAvailable()) GTEST_SKIP() << kCutoutUnavailable;
    Ref<Picture> portrait = loadImage(std::string(GRAMZEL_ASSET_DIR) + "/samples/face.png", 1024, false);
    store().setCameraCaptureTexture(portrait);
    open("CutOut");
    auto* frame = node("FrameRoot/Frame")->get<CropPolygon>();
    // Dragged at once, before the face search can answer.
    const Vec2 c = frame->transform().position().xy();
    shell->dragWorld(c, c + Vec2{-0.3f, -0.2f}, 3);
    const Vec2 size = frame->size;
    const Vec3 dragged = frame->transform().localPosition();
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        step();
    }
    EXPECT_EQ(frame->size, size);
    EXPECT_NEAR(frame->transform().localPosition().x, dragged.x, 1e-4f);
    EXPECT_NEAR(frame->transform().localPosition().y, dragged.y, 1e-4f);
}

// The sample portrait shifted 256 px right inside a 1280 x 1024 picture, so that the picture's
// centre is not the face.
static Ref<Picture> shiftedPortrait() {
    Ref<Picture> sample = loadImage(std::string(GRAMZEL_ASSET_DIR) + "/samples/face.png", 1024, false);
    if (!sample) return {};
    Ref<Picture> wide = Picture::create(1280, 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1280; ++x) wide->setPixel32(x, y, sample->getPixel32(std::max(0, x - 256), y));
    wide->apply();
    sample->destroy();
    return wide;
}

TEST_F(RemoveBackground, TheFramingCentresTheFaceAndBodyInTheFrame) {
    Ref<Picture> wide = shiftedPortrait();
    ASSERT_TRUE(wide);
    store().setCameraCaptureTexture(wide);
    store().popUpData.popUpFrameComplete = store().popUpData.popUpAdjustComplete = true;
    open("Framing");
    auto* photo = node("Photo")->get<SpriteRenderer>();
    auto* around = node("Frame")->get<FramePhotoAroundSubject>();
    // A key at once counts as the user taking over: the search's own answer, whenever it comes,
    // stays out of this test.
    shell->key(Key::Other);
    step(3);
    const float before = photo->transform().localScale().x;

    // A box around the face and body in the right half: its middle (x 768 of 1280 from the left,
    // row 450 from the bottom) goes to the frame's middle, zoomed in until it fills the frame.
    const PixelRect box{448, 100, 640, 700};
    around->centreOn(box);
    const Bounds b = photo->bounds();
    const Vec3 frame = node("Frame")->get<AdjustFrame>()->framePosition;
    EXPECT_NEAR(b.center.x - b.size.x * 0.5f + 768.0f / 1280 * b.size.x, frame.x, 1e-3f);
    EXPECT_NEAR(b.center.y - b.size.y * 0.5f + 450.0f / 1024 * b.size.y, frame.y, 1e-3f);
    EXPECT_GT(photo->transform().localScale().x, before);
    // The frame's own clamp keeps the photo under the whole frame afterwards.
    step(3);
    const Bounds after = photo->bounds();
    auto* adjust = node("Frame")->get<AdjustFrame>();
    const float hx = adjust->frameSize.x * adjust->getAdjust().x, hy = adjust->frameSize.x * adjust->getAdjust().y;
    EXPECT_LE(after.center.x - after.size.x * 0.5f, frame.x - hx + 1e-3f);
    EXPECT_GE(after.center.x + after.size.x * 0.5f, frame.x + hx - 1e-3f);
    EXPECT_LE(after.center.y - after.size.y * 0.5f, frame.y - hy + 1e-3f);
    EXPECT_GE(after.center.y + after.size.y * 0.5f, frame.y + hy - 1e-3f);
}

// The face places the photo on the first visit only: back on the framing screen, the frame the
// user left (zoomed and moved after the face placement) comes back, and the face search stands aside.
TEST_F(RemoveBackground, BackOnTheFramingTheUsersFrameWinsOverTheFace) {
    if (!subjectCutoutAvailable()) GTEST_SKIP() << kCutoutUnavailable;
    Ref<Picture> wide = shiftedPortrait();
    ASSERT_TRUE(wide);
    store().setCameraCaptureTexture(wide);
    store().popUpData.popUpFrameComplete = store().popUpData.popUpAdjustComplete = true;
    open("Framing");
    Transform* photo = &node("Photo")->transform;
    const Vec3 fitted = photo->localPosition();
    ASSERT_TRUE(stepUntil([&] { return photo->localPosition() != fitted; })) << "the face placed the photo";
    step(3);
    const Vec3 placed = photo->localPosition();
    // Zoomed in and moved: a frame the face alone would not give.
    shell->pinch(shell->worldToScreen({0, 0.8f}), {60, 0}, {120, 0}, 6);
    step(3);
    shell->dragWorld({0, 0.8f}, {0.3f, 0.5f}, 6);
    step(3);
    const Vec3 left = photo->localPosition(), scale = photo->localScale();
    ASSERT_NE(left, placed) << "the user's frame is not the face's";
    node("Frame")->get<AdjustFrame>()->cropAndSetToDestination();
    ASSERT_TRUE(stepUntil([&] { return scene().name == "CutOut"; }));
    auto lastCrop = [] {
        std::string crop;
        for (const std::string& line : Log::lines())
            if (line.starts_with("Crop ")) crop = line;
        return crop;
    };
    const std::string firstCrop = lastCrop();
    ASSERT_FALSE(firstCrop.empty());

    open("Framing");
    photo = &node("Photo")->transform;
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        step();
    }
    EXPECT_NEAR(photo->localPosition().x, left.x, 1e-4f);
    EXPECT_NEAR(photo->localPosition().y, left.y, 1e-4f);
    EXPECT_NEAR(photo->localScale().x, scale.x, 1e-4f);
    node("Frame")->get<AdjustFrame>()->cropAndSetToDestination();
    ASSERT_TRUE(stepUntil([&] { return scene().name == "CutOut"; }));
    EXPECT_EQ(lastCrop(), firstCrop);
}

}  // namespace gz::test
