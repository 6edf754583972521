/*
 * Checks a soft round brush that changes a picture's alpha and leaves its colour. The loader takes
 * the cut from the store, shows it and enables the brush, which fills colors, its working copy
 * with one entry per pixel. A dab then changes both that copy and the shown picture, and
 * createItem() puts a separate copy into the store's item slot. Pixel coordinates count from the
 * lower left corner.
 */
#include <cmath>

#include "cutout/CutoutFixture.h"
#include "cutout/ImageCrop.h"
#include "cutout/SetCropUsgTextureToRenderer.h"
#include "platform/input/BoxCollider.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/VelDelegateTouch.h"

namespace gz::test {

// The eraser's picture node as the scene builds it: the brush asleep until the store's cut wakes
// it. The cut is a 100 x 100 opaque tracer shown at the origin (1 x 1 world units).
class Eraser : public CutoutFixture {
protected:
    // The cut is stored and the brush disabled before the first step, so it is in that step that
    // the loader shows the cut and wakes the brush. The collider matches the picture's size in
    // world units.
    void SetUp() override {
        CutoutFixture::SetUp();
        addCamera();
        facade = makeFacade();
        base = tracer(100, 100);
        store().setBasePixels(base);
        Node* n = makeNode("Picture");
        n->add<SpriteRenderer>();
        n->add<BoxCollider>()->size = {1, 1};
        brush = n->add<ImageCrop>();
        brush->sharedManager = facade;
        brush->setEnabled(false);
        loader = n->add<SetCropUsgTextureToRenderer>();
        loader->sharedManager = facade;
        loader->imageCrop = brush;
        step();
    }

    uint8_t alphaAt(int x, int y) const { return base->getPixel32(x, y).a; }

    SharedManager* facade = nullptr;
    Ref<Picture> base;
    ImageCrop* brush = nullptr;
    SetCropUsgTextureToRenderer* loader = nullptr;
};

TEST_F(Eraser, TheStoresCutIsShownAndTheBrushWokenOnIt) {
    auto* renderer = brush->node()->get<SpriteRenderer>();
    ASSERT_TRUE(renderer->sprite);
    EXPECT_EQ(renderer->sprite->picture(), base.get()) << "the brush edits basePixels in place";
    EXPECT_TRUE(brush->enabled());
    EXPECT_EQ(brush->colors.size(), 10000u);
    EXPECT_FLOAT_EQ(brush->_width, 100.0f);

    // While the brush is awake a new cut is neither shown nor loaded.
    store().setBasePixels(tracer(20, 20));
    step();
    // The sprite is still the old one, but its picture was destroyed when the new cut was stored;
    // colors keeps 10000 entries instead of dropping to 400.
    EXPECT_FALSE(renderer->sprite->picture());
    EXPECT_EQ(brush->colors.size(), 10000u);
}

// With l as distance over the radius of 25, the values fit alpha 0 up to l = 0.4 and (l - 0.4) / 2
// beyond it: 0.3 on the rim, which is 76.5 of 255 and rounds to 77. Columns and rows run from -r
// to r - 1, here 25 to 74. The pixel (68, 68) is in that square but outside the disc, as 18 x 18 x
// 2 = 648 exceeds 625.
TEST_F(Eraser, ADabClearsTheMiddleAndLeavesTheRimPartlySeeThrough) {
    brush->dab(50, 50);
    struct Probe {
        int x, y;
        uint8_t alpha;
        const char* why;
    };
    const Probe probes[] = {
        {50, 50, 0, "centre"},
        {60, 50, 0, "10 pixels out: still fully clear"},
        {50, 40, 0, "10 pixels down"},
        {57, 57, 0, "within 10 pixels on the diagonal"},
        {25, 50, 77, "25 pixels left, on the rim: alpha 0.3"},
        {50, 25, 77, "25 pixels down, on the rim"},
        {24, 50, 255, "26 pixels out: untouched"},
        {75, 50, 255, "the +r column is never visited"},
        {50, 75, 255, "the +r row is never visited"},
        {68, 68, 255, "outside the disc in the square's corner"},
    };
    for (const Probe& p : probes) EXPECT_EQ(alphaAt(p.x, p.y), p.alpha) << p.why;
    EXPECT_EQ(base->getPixel32(50, 50).r, code(50, 50).r) << "colour stays";
}

// A dab writes its target only where that is below the present alpha. At (66, 50) the first dab
// had l = 16 / 25 = 0.64 and left 0.12; the smaller one has l = 8 / 10 = 0.8 and target 0.2, so
// the pixel keeps its value.
TEST_F(Eraser, ASecondDabChangesNothingAndNoDabMakesAPixelMoreOpaque) {
    brush->dab(50, 50);
    const auto once = base->getPixels32();
    brush->dab(50, 50);
    EXPECT_EQ(base->getPixels32(), once);

    // A smaller dab beside the first: where its target lies above what the first left, nothing.
    brush->diameter = 20;
    brush->dab(58, 50);
    EXPECT_EQ(alphaAt(50, 50), 0);
    EXPECT_EQ(alphaAt(66, 50), once[66 + 50 * 100].a) << "target 0.2 above the 0.12 left there";
}

TEST_F(Eraser, RestoreModeMakesTheDiscOpaqueAndKeepsItsColour) {
    brush->dab(50, 50);
    brush->ChangeValueOpacity(1);
    brush->dab(50, 50);
    for (const Vec2 p : {Vec2{50, 50}, Vec2{25, 50}, Vec2{60, 60}}) {
        const Color32 c = base->getPixel32(static_cast<int>(p.x), static_cast<int>(p.y));
        EXPECT_EQ(c, code(static_cast<int>(p.x), static_cast<int>(p.y)));
    }
}

// The square is clipped at the picture's edge to columns and rows 0 to 24, which is why the count
// below stops before 25. Pixels exactly on the rim belong to the disc, such as (24, 7) with 576 +
// 49 = 625.
TEST_F(Eraser, ADabOnTheCornerEditsTheQuarterDiscInside) {
    brush->dab(0, 0);
    int changed = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (alphaAt(x, y) != 255) {
                ++changed;
                EXPECT_LE(x * x + y * y, 625) << x << ", " << y;
            }
    // Every pixel of the quarter disc inside the picture, rim included, drops below opaque.
    int expected = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x) expected += x * x + y * y <= 625;
    EXPECT_EQ(changed, expected);
    brush->dab(-40, 120);  // wholly outside: no effect, no fault
    EXPECT_EQ(alphaAt(0, 99), 255);
}

// Three of the four dabs reach over an edge, where a wrongly clipped square would put its rows out
// of line with the working copy.
TEST_F(Eraser, OnlyTheDabsSquareIsWrittenYetThePictureMatchesTheWorkingCopy) {
    const int centres[][2] = {{10, 10}, {50, 52}, {99, 0}, {70, 98}};
    brush->diameter = 36;
    for (auto& c : centres) brush->dab(c[0], c[1]);
    brush->ChangeValueOpacity(1);
    brush->diameter = 12;
    brush->dab(50, 52);
    const auto pixels = base->getPixels32();
    for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(pixels[i], Color32::from(brush->colors[i])) << "pixel " << i;
    // What the renderer samples was refreshed too: the premultiplied copy is rows from the top.
    const auto& shown = base->premultiplied();
    ASSERT_EQ(shown.size(), 10000u);
    EXPECT_EQ(shown[10 + (99 - 10) * 100] >> 24, 0u) << "erased at (10, 10)";
    EXPECT_EQ(shown[50 + (99 - 52) * 100] >> 24, 255u) << "restored at (50, 52)";
}

// setMouseDown() is given no position, so the brush has to find the pointer itself. The untouched
// (30, 80) is the point that would be cleared if both axes were mirrored.
TEST_F(Eraser, APressMapsThePointerToAPictureAndDabsThere) {
    auto* relay = brush->node()->add<VelDelegateTouch>();
    relay->onMouseDownDelegate += [this] { brush->setMouseDown(); };
    // World (0.2, -0.3) on a 1 x 1 picture at the origin: 70 % across, 20 % up.
    shell->tapWorld({0.2f, -0.3f});
    step();
    EXPECT_EQ(alphaAt(70, 20), 0);
    EXPECT_EQ(alphaAt(30, 80), 255);
}

TEST_F(Eraser, TheSizeSliderGivesWholePixelsAndAtLeastTwo) {
    brush->ChangeValueDiameter(37.9f);
    EXPECT_EQ(brush->diameter, 37);
    brush->ChangeValueDiameter(0.4f);
    EXPECT_EQ(brush->diameter, 2);
}

// An awake brush ignores a new cut, so it is disabled for one step to make the loader pick up the
// 300 x 200 picture. The listener records what the item slot holds when the event fires.
TEST_F(Eraser, ConfirmingStoresACleanCopyAndThenFires) {
    Ref<Picture> cut = tracer(300, 200);
    store().setBasePixels(cut);
    brush->setEnabled(false);
    step();
    brush->dab(150, 100);
    Ref<Picture> previous = tracer(4, 4);
    store().setUsgImageTexture(previous);
    Ref<Picture> atEvent;
    brush->cropCompleteEvent.listeners.push_back([&] { atEvent = store().getUsgImageTexture(); });

    brush->createItem();
    Ref<Picture> item = store().getUsgImageTexture();
    ASSERT_TRUE(item);
    EXPECT_NE(item, cut) << "a copy, not the edited picture";
    EXPECT_EQ(item->width(), 300);
    EXPECT_EQ(item->height(), 200);
    EXPECT_EQ(item->getPixels32(), cut->getPixels32());
    EXPECT_EQ(item->anisoLevel, 16);
    EXPECT_FALSE(previous) << "the previous photo item picture is destroyed";
    EXPECT_EQ(atEvent, item);
}

// With no cut in the store the brush is still woken, and it takes its size from the node's own
// sprite: 10 x 10 gives 100 entries.
TEST_F(Eraser, WithoutACutTheBrushWorksOnTheSpriteTheNodeShows) {
    store().setBasePixels(nullptr);
    auto* renderer = brush->node()->get<SpriteRenderer>();
    Ref<Picture> own = tracer(10, 10);
    renderer->setSprite(Sprite::whole(own));
    brush->setEnabled(false);
    step();
    EXPECT_TRUE(brush->enabled());
    EXPECT_EQ(brush->colors.size(), 100u);
    brush->diameter = 4;
    brush->dab(5, 5);
    EXPECT_EQ(own->getPixel32(5, 5).a, 0);
}

}  // namespace gz::test
