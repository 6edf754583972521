/*
 * Gives sprites of known world size to components that scale them, then checks the scale or size
 * that results. Some tests let step() run the components; others turn their updates off and call
 * the fit directly, so that only this call can have changed the scale. Apart from the fit to a
 * fixed size, the scaling targets are shares of the visible 5.625 x 10 units. The last test checks
 * an outline drawn from fractions of a sprite's size.
 */
#include "FramingFixture.h"
#include "framing/CropLineRenderer.h"
#include "framing/MainViewScaleAndCenterImage.h"
#include "framing/ResizeImageOnStart.h"
#include "framing/ScaleImageToWorkspace.h"
#include "framing/ScaleProportionallyImageToScreen.h"

namespace gz::test {

// 540 x 960 with orthographic size 5: visible height V = 10, visible width U = 5.625.
class FitToViewTest : public FramingFixture {
protected:
    // A sprite of the given size in world units, at scale 1.
    SpriteRenderer* sprite(float w, float h, float ppu = 100) {
        // The casts cut off part pixels, so w and h times ppu should be whole numbers, or the
        // sprite comes out smaller than asked.
        Ref<Picture> p = Picture::create(static_cast<int>(w * ppu), static_cast<int>(h * ppu));
        auto* r = makeNode("Sprite")->add<SpriteRenderer>();
        r->setSprite(Sprite::create(p, Rect(0, 0, static_cast<float>(p->width()), static_cast<float>(p->height())),
                                    {0.5f, 0.5f}, ppu));
        return r;
    }
    static float scaleOf(SpriteRenderer* r) { return r->transform().localScale().x; }
};

TEST_F(FitToViewTest, ResizeImageOnStartFitsTheLongerSideOnceAndAFittedSpriteStays) {
    SpriteRenderer* r = sprite(4, 3);
    auto* fit = r->node()->add<ResizeImageOnStart>();
    EXPECT_EQ(fit->size, 2);
    step();
    // The longer side, 4, is brought to 2, so the scale is 0.5 and the height 3 becomes 1.5.
    EXPECT_FLOAT_EQ(scaleOf(r), 0.5f);
    EXPECT_FLOAT_EQ(size(r).x, 2);
    EXPECT_FLOAT_EQ(size(r).y, 1.5f);

    // Under a parent of scale 2 a sprite already 2 wide is left alone: the fit sets scales from the
    // sprite's own size and would otherwise make it 4 wide.
    Node* parent = makeNode("Parent");
    parent->transform.setLocalScale({2, 2, 1});
    SpriteRenderer* child = sprite(4, 3);
    child->node()->setParent(parent, false);
    // Together with the parent's 2 this makes 4 x 0.25 x 2 = 2 units, exactly the target width.
    child->transform().setLocalScale({0.25f, 0.25f, 1});
    child->node()->add<ResizeImageOnStart>();
    step();
    EXPECT_FLOAT_EQ(scaleOf(child), 0.25f);
}

TEST_F(FitToViewTest, ScaleImageToWorkspaceFitsTheHeightOnATie) {
    // Overhangs 6.625 - 5.625 = 1 and 6 - 0.5 x 10 = 1.
    SpriteRenderer* r = sprite(6.625f, 6, 200);
    auto* fit = r->node()->add<ScaleImageToWorkspace>();
    fit->heightPercentLimit = 0.5f;
    // With updates off the sprite is still fitted in the first step, but later steps leave it
    // alone.
    fit->update = false;
    step();
    EXPECT_FLOAT_EQ(size(r).y, 5);
    // Without the tie the wider overhang decides.
    r->transform().setLocalScale({1, 1, 1});
    fit->heightPercentLimit = 0.9f;  // overhangs 1 and -3
    fit->resize();
    EXPECT_FLOAT_EQ(size(r).x, 5.625f);
}

TEST_F(FitToViewTest, ScaleProportionallyFitsTheLongerSideToPSquaredOfTheVisibleWidth) {
    struct Case {
        const char* what;
        float w, h;
        bool version2;
        float expectedWidth, expectedHeight;
    };
    // With p = 0.8 the target is 0.64 x 5.625 = 3.6. In the first version the box is 0.8 x 10 = 8
    // high, with a diagonal of about 8.8: the 2 x 1 sprite is within it, while 2 x 10 has about
    // 10.2, so its height is fitted and its width becomes 1.6.
    const std::vector<Case> cases = {
        {"landscape, second version", 8, 4, true, 3.6f, 1.8f},
        {"portrait, second version", 3, 6, true, 1.8f, 3.6f},
        // First version: box 3.6 wide and 8 high; a diagonal within the box's fits the width.
        {"small, first version", 2, 1, false, 3.6f, 1.8f},
        {"tall, first version", 2, 10, false, 1.6f, 8},
    };
    for (const Case& c : cases) {
        SpriteRenderer* r = sprite(c.w, c.h);
        auto* fit = r->node()->add<ScaleProportionallyImageToScreen>();
        fit->percentImageSizeLimit = 0.8f;
        fit->scaleVersion2 = c.version2;
        // No step is taken in this test, so the size comes from the one call to fit().
        fit->isUpdate = false;
        fit->fit();
        EXPECT_NEAR(size(r).x, c.expectedWidth, 1e-5f) << c.what;
        EXPECT_NEAR(size(r).y, c.expectedHeight, 1e-5f) << c.what;
    }
}

TEST_F(FitToViewTest, ScalersWithUpdatesRefitEveryFrameAndWithoutASpriteDoNothing) {
    SpriteRenderer* r = sprite(4, 2);
    r->node()->add<MainViewScaleAndCenterImage>();
    SpriteRenderer* q = sprite(4, 2);
    q->node()->add<ScaleProportionallyImageToScreen>();  // isUpdate on by default, p = 1
    step();
    EXPECT_FLOAT_EQ(size(r).x, 5.625f);
    EXPECT_FLOAT_EQ(size(q).x, 5.625f);
    // This makes both sprites 12 wide; a fit that ran only at the start would leave them so.
    r->transform().setLocalScale({3, 3, 1});
    q->transform().setLocalScale({3, 3, 1});
    step();
    EXPECT_FLOAT_EQ(size(r).x, 5.625f);
    EXPECT_FLOAT_EQ(size(q).x, 5.625f);

    SpriteRenderer* none = sprite(4, 2);
    none->setSprite(nullptr);
    // An odd scale that no fit would produce by chance, so exact equality shows that none of the
    // three components wrote to it.
    none->transform().setLocalScale({0.7f, 0.7f, 1});
    none->node()->add<MainViewScaleAndCenterImage>();
    none->node()->add<ScaleProportionallyImageToScreen>();
    none->node()->add<ScaleImageToWorkspace>();
    step();
    EXPECT_EQ(scaleOf(none), 0.7f);
}

TEST_F(FitToViewTest, CropLineRendererOutlinesFractionsOfTheSpriteAroundTheOrigin) {
    SpriteRenderer* target = sprite(4, 2);
    target->transform().setLocalPosition({3, 2, 0});  // ignored: the outline is centred on the origin
    auto* crop = makeNode("Outline")->add<CropLineRenderer>();
    crop->spriteRenderer = target;
    step();
    const std::vector<Vec3> whole = {{-2, 1, -0.02f}, {2, 1, -0.02f}, {2, -1, -0.02f}, {-2, -1, -0.02f}, {-2, 1, -0.02f}};
    EXPECT_EQ(crop->getOutline()->positions, whole);
    EXPECT_EQ(crop->getOutline()->startColor, Color::red());

    crop->setOffsetX(0.25f);
    // The value is where the right edge lies, not a width: from -2 to 2, 0.25 gives -2 + 1 = -1
    // and 0.75 gives -2 + 3 = 1.
    crop->setSizeWidth(0.75f);
    const std::vector<Vec3> middle = {{-1, 1, -0.02f}, {1, 1, -0.02f}, {1, -1, -0.02f}, {-1, -1, -0.02f}, {-1, 1, -0.02f}};
    EXPECT_EQ(crop->getOutline()->positions, middle) << "redrawn at once, the middle half of the width";
    // The expected heights match fractions counted up from the bottom edge at -1: 0.5 x 2 puts the
    // top at 0, and 0.25 x 2 puts the bottom at -0.5.
    crop->setOffsetY(0.5f);
    crop->setSizeHeight(0.25f);
    EXPECT_FLOAT_EQ(crop->getOutline()->positions[0].y, 0);
    EXPECT_FLOAT_EQ(crop->getOutline()->positions[2].y, -0.5f);
}

}  // namespace gz::test
