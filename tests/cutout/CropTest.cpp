/*
 * Checks the crop frame in two respects: how it keeps itself inside the photo, and which pixels it
 * cuts. The fixture tests set the frame's public size or position, or drag with the pointer, then
 * run step(), after which the corrected values can be read back from the same fields. Cuts made
 * through the frame end up in the store, while the CropCut tests call the static cut() directly.
 * Frame sizes are half extents in world units, at 100 photo pixels to the unit.
 */
#include <cmath>

#include "cutout/CropPolygon.h"
#include "cutout/CutoutFixture.h"
#include "cutout/ScaleCircle.h"
#include "cutout/SetUsgTextureToRenderer.h"
#include "platform/input/BoxCollider.h"
#include "platform/render/SpriteRenderer.h"

namespace gz::test {

// A 400 x 300 photo at the origin (4 x 3 world units), the frame under an unscaled node at the
// photo's centre, and the corner handle.
class Crop : public CutoutFixture {
protected:
    // The photo has to be in the store before the display is asked to show it, and the frame,
    // handle and display are linked before the first step runs them. The second step lets the
    // frame settle on the photo now shown.
    void SetUp() override {
        CutoutFixture::SetUp();
        addCamera();
        facade = makeFacade();
        photoPicture = tracer(400, 300);
        store().setCameraCaptureTexture(photoPicture);

        Node* photo = makeNode("Photo");
        photoRenderer = photo->add<SpriteRenderer>();
        display = photo->add<SetUsgTextureToRenderer>();
        display->sharedManager = facade;

        Node* root = makeNode("FrameRoot");
        Node* frameNode = root->createChild("Frame");
        frame = frameNode->add<CropPolygon>();
        frame->sharedManager = facade;
        frame->render = photoRenderer;
        frame->size = {1, 0.75f};

        Node* handle = makeNode("Handle");
        handleRenderer = handle->add<SpriteRenderer>();
        handleRenderer->setSprite(Sprite::whole(tracer(40, 40)));
        handle->add<BoxCollider>();
        circle = handle->add<ScaleCircle>();
        circle->cropPolygon = frame;
        frame->scaleCircle = handleRenderer;
        display->cropPolygon = frame;
        step();
        display->setImageToRenderer();
        step();
    }

    Vec3 framePos() const { return frame->transform().localPosition(); }

    SharedManager* facade = nullptr;
    Ref<Picture> photoPicture;
    SpriteRenderer* photoRenderer = nullptr;
    SetUsgTextureToRenderer* display = nullptr;
    CropPolygon* frame = nullptr;
    SpriteRenderer* handleRenderer = nullptr;
    ScaleCircle* circle = nullptr;
};

TEST_F(Crop, TheStoredPhotoIsShownAndTheFrameStartsOnce) {
    ASSERT_TRUE(photoRenderer->sprite);
    EXPECT_EQ(photoRenderer->sprite->picture(), photoPicture.get());
    EXPECT_FLOAT_EQ(photoRenderer->bounds().size.x, 4.0f);
    ASSERT_TRUE(frame->isInit);
    ASSERT_TRUE(frame->line);
    EXPECT_EQ(Color32::from(frame->line->startColor), (Color32{244, 85, 27, 255}));
    EXPECT_FLOAT_EQ(frame->line->startWidth, 0.05f);

    display->setImageToRenderer();
    EXPECT_EQ(frame->node()->getAll<LineRenderer>().size(), 1u) << "a second start adds no outline";
}

// The upper limit is the photo's half size, 2 x 1.5, and the lower is 15 % of it: 0.3 and 0.225.
// The axes are limited separately, so a clamp on one leaves the other as it was.
TEST_F(Crop, SizesAreClampedToThePhotoAndToFifteenPercent) {
    struct Case {
        Vec2 size;
        Vec2 expected;
    };
    const Case cases[] = {
        {{3.0f, 0.75f}, {2.0f, 0.75f}},   // wider than the photo: exactly its width
        {{1.0f, 9.0f}, {1.0f, 1.5f}},     // higher than the photo: exactly its height
        {{0.1f, 0.75f}, {0.3f, 0.75f}},   // below 15 % of the half width
        {{1.0f, 0.01f}, {1.0f, 0.225f}},  // below 15 % of the half height
        {{1.5f, 1.0f}, {1.5f, 1.0f}},     // inside both limits: unchanged
    };
    for (const Case& c : cases) {
        frame->transform().setLocalPosition({0, 0, -0.02f});
        frame->size = c.size;
        step();
        EXPECT_FLOAT_EQ(frame->size.x, c.expected.x) << c.size.x << " x " << c.size.y;
        EXPECT_FLOAT_EQ(frame->size.y, c.expected.y) << c.size.x << " x " << c.size.y;
    }
}

// The centre has to stay a half size away from the edges: x within 2 - 1 = 1 of the middle and y
// within 1.5 - 0.75 = 0.75. So x = -1.6 becomes -1, and the corner case is corrected on both axes
// in one step. The starts have z = 0, which shows that the frame also sets its own depth.
TEST_F(Crop, AFramePastAnEdgeIsPushedBackOntoIt) {
    struct Case {
        const char* side;
        Vec3 start;
        Vec3 expected;
    };
    // Half sizes 1 x 0.75 on a photo of half sizes 2 x 1.5.
    const Case cases[] = {
        {"left", {-1.6f, 0.2f, 0}, {-1.0f, 0.2f, -0.02f}},    {"right", {1.7f, -0.1f, 0}, {1.0f, -0.1f, -0.02f}},
        {"bottom", {0.3f, -1.2f, 0}, {0.3f, -0.75f, -0.02f}}, {"top", {-0.4f, 0.9f, 0}, {-0.4f, 0.75f, -0.02f}},
        {"corner", {-2.5f, 2.5f, 0}, {-1.0f, 0.75f, -0.02f}},
    };
    for (const Case& c : cases) {
        frame->size = {1, 0.75f};
        frame->transform().setLocalPosition(c.start);
        step();
        const Vec3 p = framePos();
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.side;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.side;
        EXPECT_FLOAT_EQ(p.z, c.expected.z) << c.side;
    }
}

// The right edge lies at 0.5 + 1.25 = 1.75 and the lower at -0.25 - 0.5 = -0.75, inside the photo,
// so no clamp changes the values.
TEST_F(Crop, OutlineColliderAndHandleFollowTheFrame) {
    frame->transform().setLocalPosition({0.5f, -0.25f, -0.02f});
    frame->size = {1.25f, 0.5f};
    step();
    const Vec3 c = frame->transform().position();
    // Four corners clockwise from the upper left, then the first one again to close the outline.
    ASSERT_EQ(frame->line->positions.size(), 5u);
    const Vec3 expected[5] = {{c.x - 1.25f, c.y + 0.5f, -0.02f},
                              {c.x + 1.25f, c.y + 0.5f, -0.02f},
                              {c.x + 1.25f, c.y - 0.5f, -0.02f},
                              {c.x - 1.25f, c.y - 0.5f, -0.02f},
                              {c.x - 1.25f, c.y + 0.5f, -0.02f}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(frame->line->positions[i], expected[i]) << "corner " << i;
    ASSERT_TRUE(frame->collide);
    EXPECT_EQ(frame->collide->size, (Vec2{2.5f, 1.0f}));
    EXPECT_EQ(frame->collide->offset, (Vec2{0, 0}));
    const Vec3 h = handleRenderer->transform().position();
    EXPECT_FLOAT_EQ(h.x, c.x + 1.25f);
    EXPECT_FLOAT_EQ(h.y, c.y - 0.5f);
    EXPECT_FLOAT_EQ(h.z, -0.03f) << "just in front of the outline";
}

TEST_F(Crop, TheHandleMovesTheLowerRightCornerWithTheFinger) {
    const Vec3 h = handleRenderer->transform().position();
    shell->dragWorld(h.xy(), {h.x + 0.5f, h.y - 0.25f}, 5);
    step();
    EXPECT_NEAR(frame->size.x, 1.5f, 1e-4f);
    EXPECT_NEAR(frame->size.y, 1.0f, 1e-4f);
    const Vec3 after = handleRenderer->transform().position();
    EXPECT_NEAR(after.x, h.x + 0.5f, 1e-4f);
    EXPECT_NEAR(after.y, h.y - 0.25f, 1e-4f);
}

// The extra node grows by a tenth of the movement: 1 + 0.1 x 1 and 1 + 0.1 x 0.5. Upward counts as
// growth here, while the same movement makes the frame itself lower.
TEST_F(Crop, TheHandleAlsoGrowsItsExtraNode) {
    Node* extra = makeNode("Extra");
    circle->scaleObject = extra;
    const Vec3 h = handleRenderer->transform().position();
    shell->dragWorld(h.xy(), {h.x + 1.0f, h.y + 0.5f}, 4);
    EXPECT_NEAR(extra->transform.localScale().x, 1.1f, 1e-4f);
    EXPECT_NEAR(extra->transform.localScale().y, 1.05f, 1e-4f);
}

TEST_F(Crop, OneFingerDragsTheFrameInsideThePhoto) {
    shell->dragWorld({0, 0}, {0.5f, 0.25f}, 5);
    step();
    EXPECT_NEAR(framePos().x, 0.5f, 1e-3f);
    EXPECT_NEAR(framePos().y, 0.25f, 1e-3f);
    // This drag starts on the frame's new centre. Its 3.5 units would carry the centre to -3, but
    // the edge holds it at -1.
    shell->dragWorld({0.5f, 0.25f}, {-3.0f, 0.25f}, 5);
    step();
    EXPECT_NEAR(framePos().x, -1.0f, 1e-4f) << "held on the left edge";
}

TEST_F(Crop, AFullFrameCutHasThePhotosSizeAndPixels) {
    frame->size = {2, 1.5f};
    frame->transform().setLocalPosition({0, 0, -0.02f});
    int fired = 0;
    Ref<Picture> seen;
    // The listener reads the store at the moment of the event. No step follows the crop call
    // before the count is checked, so the event has to fire inside that call.
    frame->cropCompleteEvent.listeners.push_back([&] {
        ++fired;
        seen = store().getBasePixels();
    });
    step();
    frame->cropAndMoveImageToMaskedPlace();
    Ref<Picture> cut = store().getBasePixels();
    ASSERT_TRUE(cut);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(seen, cut) << "stored before the event fires";
    EXPECT_EQ(cut->width(), 400);
    EXPECT_EQ(cut->height(), 300);
    EXPECT_EQ(cut->format(), PixelFormat::RGBA8);
    EXPECT_EQ(cut->getPixels32(), photoPicture->getPixels32());

    frame->size = {1, 0.75f};
    step();
    frame->cropAndMoveImageToMaskedPlace();
    // A Ref tests false once its picture is destroyed, even while the Ref is still held, so this
    // one tells what became of the replaced picture.
    EXPECT_FALSE(cut) << "a second cut destroys the first at once";
    EXPECT_TRUE(store().getBasePixels());
    EXPECT_TRUE(photoPicture) << "the photo itself stays";
}

TEST_F(Crop, ACutTakesThePixelsUnderTheFrame) {
    // Half sizes 0.5 x 0.3 at (1, 0.5): lower left corner at (0.5, 0.2), 2.5 and 1.7 units from
    // the photo's lower left corner.
    frame->size = {0.5f, 0.3f};
    frame->transform().setLocalPosition({1.0f, 0.5f, -0.02f});
    step();
    frame->cropAndMoveImageToMaskedPlace();
    Ref<Picture> cut = store().getBasePixels();
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->width(), 100);
    EXPECT_EQ(cut->height(), 60);
    // Four corners and one inner pixel. Columns beyond 255 stay distinct because code() puts the
    // high bits into blue: column 349 gives red 93 and blue 16.
    for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 59}, {99, 59}, {37, 21}})
        EXPECT_EQ(cut->getPixel32(x, y), code(x + 250, y + 170)) << x << ", " << y;
}

// The arguments are fractions of the photo: width, height, then the offset of the lower left
// corner. They are scaled and truncated separately, so 0.39 x 10 = 3.9 gives a height of 3.
TEST(CropCut, SizesAndOffsetsTruncate) {
    struct Case {
        float sx, sy, ox, oy;
        int width, height;
        int firstX, firstY;
    };
    const Case cases[] = {
        {0.75f, 0.75f, 0.0f, 0.0f, 7, 7, 0, 0},   // 7.5 pixels give 7, not 8
        {0.5f, 0.39f, 0.29f, 0.51f, 5, 3, 2, 5},  // offsets 2.9 and 5.1 give 2 and 5
        {0.3f, 0.3f, 0.11f, 0.57f, 3, 3, 1, 5},   // a row offset of 5.7 gives row 5, not 6
        {1.0f, 1.0f, 0.0f, 0.0f, 10, 10, 0, 0},
    };
    Ref<Picture> photo = Picture::create(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            photo->setPixel32(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 255});
    for (const Case& c : cases) {
        Ref<Picture> cut = CropPolygon::cut(*photo, c.sx, c.sy, c.ox, c.oy);
        EXPECT_EQ(cut->width(), c.width);
        EXPECT_EQ(cut->height(), c.height);
        EXPECT_EQ(cut->getPixel32(0, 0),
                  (Color32{static_cast<uint8_t>(c.firstX), static_cast<uint8_t>(c.firstY), 0, 255}));
        cut->destroy();
    }
    photo->destroy();
}

// The cut's four columns ask for photo columns 8 to 11; 10 and 11 do not exist, so the last pixel
// reads column 9. The source has no alpha channel, yet the cut comes out opaque.
TEST(CropCut, AFrameReachingPastTheEdgeRepeatsTheEdgePixelsOfAnRgbPhoto) {
    Ref<Picture> photo = Picture::create(10, 10, PixelFormat::RGB8);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            photo->setPixel32(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 9, 255});
    // Starts at pixel 8: the last two columns and rows come from past the edge.
    Ref<Picture> cut = CropPolygon::cut(*photo, 0.4f, 0.4f, 0.8f, 0.8f);
    ASSERT_EQ(cut->width(), 4);
    EXPECT_EQ(cut->getPixel32(0, 0), (Color32{8, 8, 9, 255}));
    EXPECT_EQ(cut->getPixel32(3, 3), (Color32{9, 9, 9, 255}));
    cut->destroy();
    photo->destroy();
}

TEST_F(Crop, NothingHappensWithoutAPhotoRenderer) {
    frame->render = nullptr;
    frame->cropAndMoveImageToMaskedPlace();
    EXPECT_FALSE(store().getBasePixels());
}

}  // namespace gz::test
