/*
 * Checks a brush that hides parts of a photo through a separate mask. start() puts a photo in the
 * store and lets the brush set up its mask; a test then calls brush() with mask pixels or drags a
 * pointer over the mask, and reads back the mask's alpha. merge() turns that alpha into
 * transparency at the photo's full size, and setUsgImageTexture() stores the merged picture.
 */
#include <cmath>

#include "cutout/CutoutFixture.h"
#include "cutout/ShadowCrop.h"
#include "platform/render/SpriteRenderer.h"

namespace gz::test {

// With m = w x h / 450000, each side is divided by the whole of m and truncated. So 1200 x 1500
// gives 300 x 375, far fewer than 450000 pixels. For 1000 x 1000 the rounded m is slightly too
// large, so the quotient falls just short of 450 and becomes 449.
TEST(MaskSize, EachSideShrinksByTheAreaRatioToFourHundredFiftyThousand) {
    struct Case {
        int w, h;
        Vec2 mask;
    };
    const Case cases[] = {
        {600, 750, {600, 750}},    // exactly 450000 pixels: its own size
        {1200, 1500, {300, 375}},  // m = 4
        {1000, 1000, {449, 449}},  // m = 2.2222223 in single precision
        {40, 30, {40, 30}},        // small photos are never enlarged
    };
    for (const Case& c : cases) EXPECT_EQ(ShadowCrop::maskSize(c.w, c.h), c.mask) << c.w << " x " << c.h;
}

// The mask brush on a photo in the store, with its cursor at the world origin.
class MaskBrush : public CutoutFixture {
protected:
    // Called from the test body instead of SetUp(), because the photo size varies and a stored
    // mask has to be in place before the brush starts. A failed ASSERT here leaves this helper,
    // not the test.
    void start(int w, int h) {
        addCamera();
        facade = makeFacade();
        photo = tracer(w, h);
        store().setBasePixels(photo);
        cursor = makeNode("Cursor");
        Node* n = makeNode("MaskBrush");
        brush = n->add<ShadowCrop>();
        brush->sharedManager = facade;
        brush->brushSprite = cursor;
        step();
        ASSERT_TRUE(brush->transparent);
    }

    // A one-finger drag on a touch screen, in world units.
    void fingerDragWorld(const Vec2& from, const Vec2& to, int frames) {
        shell->input().touchBegin(0, shell->worldToScreen(from));
        step();
        for (int i = 1; i <= frames; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(frames);
            shell->input().touchMove(0, shell->worldToScreen(from + (to - from) * t));
            step();
        }
        shell->input().touchEnd(0, shell->worldToScreen(to));
        step(2);
    }

    uint8_t maskAlpha(int x, int y) const { return brush->transparent->getPixel32(x, y).a; }
    static constexpr uint8_t kFresh = 3;  // 0.01 in 8 bits
    // 0.5 in 8 bits. The merge expectations fit a photo alpha of 1 minus twice the mask's: 128
    // gives 0, and 3 gives 255 - 6 = 249.
    static constexpr uint8_t kPainted = 128;

    SharedManager* facade = nullptr;
    Ref<Picture> photo;
    Node* cursor = nullptr;
    ShadowCrop* brush = nullptr;
};

TEST_F(MaskBrush, StartShowsPhotoAndAFreshMaskOverTheSameArea) {
    start(1200, 1500);
    ASSERT_TRUE(brush->mainImage);
    ASSERT_TRUE(brush->transparentImage);
    EXPECT_EQ(brush->mainImage->name, "MainImage");
    EXPECT_EQ(brush->transparentImage->name, "Shadow");
    EXPECT_EQ(brush->transparent->width(), 300);
    EXPECT_EQ(brush->transparent->height(), 375);
    EXPECT_EQ(brush->transparent->getPixel32(17, 200), (Color32{255, 0, 0, kFresh}));

    // The pictures are 1200 x 1500 and 300 x 375 pixels, so equal bounds mean that the mask is
    // scaled up four times as much. Otherwise a point on the photo would meet the wrong mask
    // pixel.
    const Bounds a = brush->mainImage->get<SpriteRenderer>()->bounds();
    const Bounds b = brush->transparentImage->get<SpriteRenderer>()->bounds();
    EXPECT_NEAR(a.size.y, 6.25f, 1e-4f) << "fitted to 0.625 of the visible height";
    EXPECT_NEAR(a.size.x, b.size.x, 1e-4f);
    EXPECT_NEAR(a.size.y, b.size.y, 1e-4f);
    EXPECT_LT(brush->transparentImage->transform.localPosition().z, brush->mainImage->transform.localPosition().z)
        << "the mask lies in front";
}

// 600 x 750 is what maskSize() gives for this photo, and comparing the Refs shows that the same
// picture is used on, not a copy.
TEST_F(MaskBrush, TheMaskOfThisCutIsReusedAndAnotherPhotosIsNot) {
    Ref<Picture> kept = Picture::create(600, 750);
    store().setShadowMaskPixels(kept);
    start(600, 750);
    EXPECT_EQ(brush->transparent, kept) << "the next visit starts from the stored mask";
}

TEST_F(MaskBrush, AMaskPaintedOverAnotherPhotoIsNotLaidOverThisOne) {
    Ref<Picture> old = Picture::create(30, 20);
    old->setPixels32(std::vector<Color32>(600, {255, 0, 0, 128}));
    store().setShadowMaskPixels(old);
    start(600, 750);
    EXPECT_NE(brush->transparent, old);
    EXPECT_EQ(brush->transparent->width(), 600);
    EXPECT_EQ(maskAlpha(15, 10), kFresh);
    EXPECT_TRUE(old) << "the store's mask slot never destroys";
}

// Radius 1 visits columns and rows 99 and 100. The neighbours in that square lie a full radius or
// more from the centre, where nothing is painted.
TEST_F(MaskBrush, TheSmallestBrushIsRaisedToTwoAndPaintsOnlyItsCentre) {
    start(600, 750);
    brush->setIsRubber(false);
    brush->brush(100, 100);
    EXPECT_EQ(brush->diameter, 2);
    EXPECT_EQ(maskAlpha(100, 100), kPainted);
    for (auto [x, y] : {std::pair{99, 100}, {100, 99}, {99, 99}, {101, 100}, {100, 101}})
        EXPECT_EQ(maskAlpha(x, y), kFresh) << x << ", " << y;
}

// Radius 10, with l as distance over radius: full strength at l = 0.8 and nothing at 0.9. A target
// of 0 does not wipe the fresh 3, since painting leaves a pixel alone when its target is lower.
TEST_F(MaskBrush, APaintDabHidesThePhotoInItsCoreAndTheMergeShowsIt) {
    start(600, 750);
    brush->setIsRubber(false);
    brush->diameter = 20;
    brush->brush(300, 300);
    EXPECT_EQ(maskAlpha(300, 300), kPainted);
    EXPECT_EQ(maskAlpha(308, 300), kPainted) << "l = 0.8: still the core";
    EXPECT_EQ(maskAlpha(300, 292), kPainted);
    EXPECT_EQ(maskAlpha(309, 300), kFresh) << "l = 0.9: target 0, the fresh mask stays";
    EXPECT_EQ(maskAlpha(310, 300), kFresh) << "the +r column is never visited";

    Ref<Picture> merged = ShadowCrop::merge(*photo, *brush->transparent);
    ASSERT_EQ(merged->width(), 600);
    EXPECT_LE(merged->getPixel32(300, 300).a, 1) << "0, or within 1/255 of it";
    EXPECT_EQ(merged->getPixel32(10, 10).a, 249) << "about 0.98 where the mask is new";
    EXPECT_EQ(merged->getPixel32(300, 300).g, code(300, 300).g) << "colour from the photo";
}

TEST_F(MaskBrush, RubbingNeverGoesBelowTheFreshValue) {
    start(600, 750);
    brush->setIsRubber(false);
    brush->diameter = 30;
    brush->brush(50, 50);
    brush->setIsRubber(true);
    brush->diameter = 40;
    for (int k = 0; k < 3; ++k) brush->brush(50 + k, 50);
    EXPECT_EQ(maskAlpha(50, 50), kFresh);
    for (int y = 25; y < 75; ++y)
        for (int x = 25; x < 80; ++x) ASSERT_GE(maskAlpha(x, y), kFresh) << x << ", " << y;
}

// A photo pixel takes one mask pixel unblended. Columns 998 and 999 give 448.1 and 448.6, both
// mask pixel 448; at the other end 2 gives 0.9, pixel 0, and 3 gives 1.3, pixel 1. Blending would
// show as values between 0 and 249.
TEST_F(MaskBrush, MergingSamplesTheSmallerMaskForEveryPhotoPixel) {
    Ref<Picture> source = tracer(1000, 1000);
    Ref<Picture> mask = Picture::create(449, 449);
    mask->setPixels32(std::vector<Color32>(449 * 449, {255, 0, 0, 3}));
    mask->setPixel32(448, 448, {255, 0, 0, 128});
    mask->setPixel32(0, 0, {255, 0, 0, 128});
    Ref<Picture> merged = ShadowCrop::merge(*source, *mask);
    // Photo pixel j maps to mask pixel floor(j / 1000 x 449).
    EXPECT_EQ(merged->getPixel32(999, 999).a, 0);
    EXPECT_EQ(merged->getPixel32(998, 998).a, 0);
    EXPECT_EQ(merged->getPixel32(997, 997).a, 249) << "floor(997 / 1000 x 449) = 447";
    EXPECT_EQ(merged->getPixel32(2, 2).a, 0);
    EXPECT_EQ(merged->getPixel32(3, 3).a, 249);
}

// A finger on the mask moves the cursor by the finger's movement, not to the finger.
TEST_F(MaskBrush, TheCursorMovesByTheFingersMovementAndPaintsWhereItIs) {
    start(600, 750);
    brush->setIsRubber(false);
    brush->diameter = 40;
    // The mask covers 5 x 6.25 units at the origin; the cursor starts at its centre.
    fingerDragWorld({1.5f, 2.0f}, {2.0f, 2.0f}, 5);
    step();
    EXPECT_NEAR(cursor->transform.localPosition().x, 0.5f, 1e-4f);
    EXPECT_NEAR(cursor->transform.localPosition().y, 0.0f, 1e-4f);
    // (0.5, 0) lies 60 % across and half way up the 600 x 750 mask.
    EXPECT_EQ(maskAlpha(360, 375), kPainted);
    EXPECT_EQ(maskAlpha(300, 375), kPainted) << "the cursor's start was painted too";
    // The finger landed at (1.5, 2): (1.5 + 2.5) / 5 x 600 = 480 and (2 + 3.125) / 6.25 x 750 =
    // 615.
    EXPECT_EQ(maskAlpha(480, 615), kFresh) << "not under the finger";

    // The next stroke starts where the last one left the cursor.
    fingerDragWorld({-2.0f, -2.0f}, {-2.0f, -1.5f}, 5);
    step();
    EXPECT_NEAR(cursor->transform.localPosition().x, 0.5f, 1e-4f);
    EXPECT_NEAR(cursor->transform.localPosition().y, 0.5f, 1e-4f);
}

// A mouse pointer covers nothing: the brush paints right under it, and a stroke fast enough to
// cross many brush widths a frame still paints an unbroken line.
TEST_F(MaskBrush, WithAMouseTheBrushPaintsUnderThePointerAlongTheWholeStroke) {
    // Two frames leave wide spaces between the pointer positions, so the brush has to fill in dabs
    // along the line. Testing every fifth column finds a gap of five or more, half the brush's
    // width.
    start(600, 750);
    brush->setIsRubber(false);
    brush->diameter = 10;
    // Two frames from x -2 to 2 at y 1.5: 240 mask pixels a frame, 24 brush widths.
    shell->dragWorld({-2.0f, 1.5f}, {2.0f, 1.5f}, 2);
    step();
    EXPECT_NEAR(cursor->transform.localPosition().x, 2.0f, 1e-4f) << "the cursor sits under the pointer";
    EXPECT_NEAR(cursor->transform.localPosition().y, 1.5f, 1e-4f);
    // y 1.5 is mask row (1.5 + 3.125) / 6.25 x 750 = 555; x -2 .. 2 is mask columns 60 .. 540.
    for (int x = 60; x <= 540; x += 5) ASSERT_EQ(maskAlpha(x, 555), kPainted) << "a gap at column " << x;
    EXPECT_EQ(maskAlpha(300, 375), kFresh) << "nothing at the mask's centre, where a finger's cursor would have been";
}

TEST_F(MaskBrush, MoveOnlyModeMovesTheCursorAndLeavesTheMask) {
    start(600, 750);
    // Move-only is combined with paint mode here and has to win over it.
    brush->setIsNothing(true);
    brush->setIsRubber(false);
    brush->diameter = 40;
    const auto before = alphas(*brush->transparent);
    fingerDragWorld({0, 0}, {-1.0f, 0.5f}, 5);
    EXPECT_NEAR(cursor->transform.localPosition().x, -1.0f, 1e-4f);
    EXPECT_EQ(alphas(*brush->transparent), before);
}

TEST_F(MaskBrush, TheCursorCannotLeaveTheMask) {
    start(600, 750);
    // The mask reaches 2.5 units to each side and 3.125 up and down. The first drag asks for -4.4
    // and is held; the repeat pushes on from the edge and must not move the cursor further.
    fingerDragWorld({2.0f, 0}, {-2.4f, 0}, 4);
    fingerDragWorld({2.0f, 0}, {-2.4f, 0}, 4);
    EXPECT_NEAR(cursor->transform.localPosition().x, -2.5f, 1e-4f) << "held on the left edge";
    fingerDragWorld({0, -3.0f}, {0, 3.0f}, 4);
    fingerDragWorld({0, -3.0f}, {0, 3.0f}, 4);
    EXPECT_NEAR(cursor->transform.localPosition().y, 3.125f, 1e-4f) << "held on the top edge";
}

// The sizes fit 7 + 150 x value on this mask, so 0.5 gives 82. The cursor's scale is diameter /
// 60, about 1.37 for 82, while z stays 1.
TEST_F(MaskBrush, TheSizeSliderScalesTheBrushAndItsCursor) {
    start(1200, 1500);
    struct Case {
        float value;
        int diameter;
    };
    for (const Case c : {Case{0, 7}, Case{1, 157}, Case{0.5f, 82}}) {
        brush->ChangeValueSize(c.value);
        EXPECT_EQ(brush->diameter, c.diameter) << c.value;
        EXPECT_FLOAT_EQ(cursor->transform.localScale().x, static_cast<float>(c.diameter) / 60.0f);
        EXPECT_FLOAT_EQ(cursor->transform.localScale().z, 1.0f);
    }
}

TEST_F(MaskBrush, ConfirmingStoresTheMergeAndKeepsTheMask) {
    start(600, 750);
    Ref<Picture> previous = tracer(2, 2);
    store().setUsgImageTexture(previous);
    brush->setIsRubber(false);
    brush->diameter = 20;
    brush->brush(10, 10);
    brush->setUsgImageTexture();
    Ref<Picture> item = store().getUsgImageTexture();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->width(), 600);
    EXPECT_EQ(item->getPixel32(10, 10).a, 0);
    // The stored mask is the picture the brush works on, not a copy, so a later start can go on
    // from these strokes.
    EXPECT_EQ(store().getShadowMaskPixels(), brush->transparent);
    EXPECT_FALSE(previous);
}

}  // namespace gz::test
