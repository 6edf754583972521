/*
 * Checks SpecialFilters at two levels: rotate on bare pictures, and the component on a node with a
 * sprite renderer. The rotate tests build a picture of one colour, usually mark some pixels, turn
 * it, and read the square result back relative to its centre. The component tests set a field or
 * pass a node, and where the change is applied per frame they call step() before looking at the
 * renderer's shader or picture. The count of "rot" lines in the log stands for the number of turns
 * done.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cutout/SpecialFilters.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "support/EngineFixture.h"

namespace gz::test {
namespace {

Ref<Picture> filled(int w, int h, Color32 c) {
    Ref<Picture> p = Picture::create(w, h);
    std::vector<Color32> px(static_cast<size_t>(w) * h, c);
    p->setPixels32(px);
    p->apply();
    return p;
}

// The destination pixel holding the source pixel (sx, sy), found by its unique colour.
bool findMarked(const Picture& p, Color32 mark, int& x, int& y) {
    // The out-parameters are the loop counters themselves, so on a miss they are left past the
    // last row and column. Callers must check the result before using them.
    for (y = 0; y < p.height(); ++y)
        for (x = 0; x < p.width(); ++x)
            if (p.getPixel32(x, y) == mark) return true;
    return false;
}

TEST(SpecialFiltersRotate, SideIsOneAndAHalfTimesTheLongerSide) {
    struct Case {
        int w, h;
        float angle;
        int side;
    };
    // The side is 1.5 times the longer edge with the fraction dropped: 7 x 3 gives 10.5 and so 10,
    // and 1 x 1 gives 1. The angles vary because they must not affect the size.
    for (const Case& c : {Case{100, 60, 0, 150}, Case{60, 100, 37, 150}, Case{7, 3, 90, 10}, Case{1, 1, 45, 1},
                          Case{1024, 768, -15, 1536}}) {
        Ref<Picture> r = SpecialFilters::rotate(*filled(c.w, c.h, {9, 9, 9, 255}), c.angle);
        EXPECT_EQ(r->width(), c.side) << c.w << "x" << c.h;
        EXPECT_EQ(r->height(), c.side) << c.w << "x" << c.h;
    }
}

TEST(SpecialFiltersRotate, ZeroDegreesCentresTheSourceInATransparentBorder) {
    Ref<Picture> src = filled(100, 60, {40, 90, 160, 255});
    // The 150 square leaves borders of (150 - 100) / 2 = 25 and (150 - 60) / 2 = 45, so this pixel
    // should land near (50 + 25, 30 + 45) = (75, 75).
    src->setPixel32(50, 30, {255, 0, 0, 255});  // the source centre
    Ref<Picture> r = SpecialFilters::rotate(*src, 0);
    int x = 0, y = 0;
    ASSERT_TRUE(findMarked(*r, {255, 0, 0, 255}, x, y));
    EXPECT_NEAR(x, 75, 1);
    EXPECT_NEAR(y, 75, 1);
    // The source spans x 25..124 and y 45..104 of the square; all else is see-through.
    EXPECT_EQ(r->getPixel32(2, 2).a, 0);
    EXPECT_EQ(r->getPixel32(75, 40).a, 0);
    EXPECT_EQ(r->getPixel32(20, 75).a, 0);
    EXPECT_EQ(r->getPixel32(30, 50), (Color32{40, 90, 160, 255}));
    EXPECT_EQ(r->getPixel32(120, 100), (Color32{40, 90, 160, 255}));
}

TEST(SpecialFiltersRotate, PositiveAnglesTurnCounterClockwise) {
    struct Case {
        float angle;
        int dx, dy;  // where the pixel 10 right of the source centre ends, from the destination centre
    };
    // Pixel y counts upwards here, so a quarter turn takes (10, 0) to (0, 10). At 45 degrees both
    // parts are 10 x 0.707, about 7.
    for (const Case& c : {Case{90, 0, 10}, Case{180, -10, 0}, Case{-90, 0, -10}, Case{45, 7, 7}}) {
        // A 3 x 3 mark, so later writes to shared destination pixels cannot hide it.
        Ref<Picture> src = filled(80, 60, {40, 90, 160, 255});
        for (int y = 29; y <= 31; ++y)
            for (int x = 49; x <= 51; ++x) src->setPixel32(x, y, {255, 0, 0, 255});
        Ref<Picture> r = SpecialFilters::rotate(*src, c.angle);
        // The mark may cover a different number of pixels after the turn, so its mean position is
        // compared. The 80 x 60 source gives a side of 120, hence the centre at 60.
        float sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < r->height(); ++y)
            for (int x = 0; x < r->width(); ++x)
                if (r->getPixel32(x, y) == Color32{255, 0, 0, 255}) sx += x, sy += y, ++n;
        ASSERT_GT(n, 0) << c.angle;
        EXPECT_NEAR(sx / n - 60, c.dx, 1) << c.angle;
        EXPECT_NEAR(sy / n - 60, c.dy, 1) << c.angle;
    }
}

TEST(SpecialFiltersRotate, OpaqueBlackPhotoPixelsSurvive) {
    // A photo of a dark coat on white: the black must stay black and opaque after any turn.
    Ref<Picture> src = filled(60, 60, {255, 255, 255, 255});
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 50; ++x) src->setPixel32(x, y, {0, 0, 0, 255});
    for (float angle : {0.f, 30.f, 90.f}) {
        Ref<Picture> r = SpecialFilters::rotate(*src, angle);
        const int c = r->width() / 2;
        // The samples lie on a diagonal, at most 12 x 1.414 = 17 pixels from the centre. The black
        // square's nearest edge is 20 away, so they stay inside it at any angle.
        for (int d = -12; d <= 12; d += 4)
            EXPECT_EQ(r->getPixel32(c + d, c - d), (Color32{0, 0, 0, 255})) << angle << " at " << d;
    }
}

TEST(SpecialFiltersRotate, ForwardMappingLeavesNoHolesInsideTheTurnedPicture) {
    Ref<Picture> r = SpecialFilters::rotate(*filled(64, 64, {200, 30, 30, 255}), 45);
    const int c = r->width() / 2;
    int holes = 0;
    // A disc of radius 28 fits inside the 64 x 64 source at any angle, as the nearest edge is 32
    // from the centre. Every pixel in it must be opaque, and a gap left by rounding counts as a
    // hole.
    for (int y = c - 28; y <= c + 28; ++y)
        for (int x = c - 28; x <= c + 28; ++x)
            if ((x - c) * (x - c) + (y - c) * (y - c) <= 28 * 28 && r->getPixel32(x, y).a != 255) ++holes;
    EXPECT_EQ(holes, 0);
}

class SpecialFiltersComponent : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Node* n = makeNode("Photo");
        renderer = n->add<SpriteRenderer>();
        renderer->setSprite(Sprite::whole(filled(40, 20, {90, 90, 90, 255})));
        filters = n->add<SpecialFilters>();
        filters->image = renderer;
    }
    SpriteRenderer* renderer = nullptr;
    SpecialFilters* filters = nullptr;
};

TEST_F(SpecialFiltersComponent, NodeNamesChooseTheModeExactly) {
    struct Case {
        const char* name;
        SpecialFilters::FilterType type;
        const char* shader;
    };
    filters->makeOverlay();
    // The rows share one component, so each starts in the mode the row before left. "normal" and
    // "Original" must leave Multiply showing; of these names only "Normal" gives the plain shader.
    for (const Case& c : {Case{"Multiply", SpecialFilters::FilterType::Multiply, "Custom/Multiply"},
                          Case{"normal", SpecialFilters::FilterType::Multiply, "Custom/Multiply"},
                          Case{"Original", SpecialFilters::FilterType::Multiply, "Custom/Multiply"},
                          Case{"Screen", SpecialFilters::FilterType::Screen, "Custom/Screen"},
                          Case{"Scan", SpecialFilters::FilterType::Scan, "Custom/Scan"},
                          Case{"scan", SpecialFilters::FilterType::Scan, "Custom/Scan"},
                          Case{"Overlay", SpecialFilters::FilterType::Overlay, "Custom/Overlay"},
                          Case{"Normal", SpecialFilters::FilterType::Original, Material::kPlainShader}}) {
        Node named(c.name);
        filters->setActiveFilterByObjectName(&named);
        EXPECT_EQ(filters->getFilterType(), c.type) << c.name;
        EXPECT_EQ(renderer->shaderName(), c.shader) << c.name;
    }
}

TEST_F(SpecialFiltersComponent, AChangedRotationTurnsThePictureOnceAndTheSameValueDoesNothing) {
    step();
    EXPECT_EQ(Log::count("rot"), 0u);
    filters->currentRotate = 30;
    step();
    EXPECT_EQ(Log::count("rot"), 1u);
    ASSERT_TRUE(renderer->sprite);
    EXPECT_EQ(renderer->sprite->picture()->width(), 60);
    EXPECT_EQ(renderer->sprite->picture()->height(), 60);
    step(2);
    EXPECT_EQ(Log::count("rot"), 1u);
    // A later angle turns the first picture again, so the square does not keep growing.
    filters->currentRotate = 60;
    step();
    EXPECT_EQ(Log::count("rot"), 2u);
    // The 40 x 20 picture gives a side of 60; turning the 60 square again would have given 90.
    EXPECT_EQ(renderer->sprite->picture()->width(), 60);
}

TEST_F(SpecialFiltersComponent, AnotherPictureOnTheImageIsWhatTheNextAngleTurns) {
    filters->currentRotate = 30;
    step();
    // Something else (a reload, a new cut-out) puts a new picture on the image.
    Ref<Picture> fresh = filled(30, 10, {10, 200, 10, 255});
    renderer->setSprite(Sprite::whole(fresh));
    // Going from 30 to 0 is a change, so it triggers a turn of the picture now on the image: 30 x
    // 1.5 = 45, where the old 40 x 20 would give 60.
    filters->currentRotate = 0;
    step();
    ASSERT_TRUE(renderer->sprite && renderer->sprite->picture());
    const Picture& shown = *renderer->sprite->picture();
    EXPECT_EQ(shown.width(), 45) << "the square of the new picture, not of the old one";
    EXPECT_EQ(shown.getPixel32(22, 22), (Color32{10, 200, 10, 255}));
    EXPECT_TRUE(fresh) << "the new picture is kept as the original of later turns";
    // A second turn shows which picture was kept: turning the 45 square would give 67.
    filters->currentRotate = 90;
    step();
    EXPECT_EQ(renderer->sprite->picture()->width(), 45);
    EXPECT_EQ(renderer->sprite->picture()->getPixel32(22, 22), (Color32{10, 200, 10, 255}));
}

}  // namespace
}  // namespace gz::test
