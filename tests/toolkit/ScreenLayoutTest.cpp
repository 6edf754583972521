/*
 * Checks components that place, scale or size nodes from the visible area of the camera. The
 * orthographic size stays 5, so the visible height is 10 and the screen's shape alone sets the
 * width. A test sets the screen first, then fills in component fields, runs a frame and compares
 * the transforms, colliders or menu fields with worked values. Later changes to the screen or a
 * setting are followed by another frame, because the components react during a step.
 */
#include <vector>

#include "support/EngineFixture.h"
#include "toolkit/PositionByScreen.h"
#include "toolkit/PositonByPercentScreen.h"
#include "toolkit/VelCollider2DSizeByScreen.h"
#include "toolkit/VelMenuColumnsAndRows.h"
#include "toolkit/VelMenuHorizontal.h"
#include "toolkit/VelMenuItemScaller.h"
#include "toolkit/VelMenuVertical.h"

namespace gz::test {

namespace {

struct Screen {
    const char* name;
    int width, height;
    // Ten times width over height: 10 × 1080 / 1920 = 5.625 world units.
    float visibleWidth;  // H = 10 with orthographic size 5
    float scale;         // screen scale factor with the defaults
    // In these rows it is 0.177 times the visible width, for example 7.5 × 0.177 = 1.3275. It is
    // not limited to 1, unlike scale.
    float t;             // PositonByPercentScreen's factor with the default startDiagonal
};

const std::vector<Screen> kScreens = {
    {"portrait 1080 x 1920", 1080, 1920, 5.625f, 0.5536f, 0.995625f},
    {"tablet 1536 x 2048", 1536, 2048, 7.5f, 0.6944f, 1.3275f},
    {"landscape 1920 x 1080", 1920, 1080, 17.7778f, 1.0f, 3.1467f},  // 1.75 clamped to 1
};

class ScreenLayoutTest : public EngineFixture {
protected:
    void useScreen(const Screen& s) {
        engine->setScreenSize(s.width, s.height);
        // One test calls this for several screens in turn, so the camera is added once and then
        // reused.
        if (!Camera::main()) addCamera(5);
    }
    PositionByScreen* anchored(PositionByScreen::PositionType type, Vec3 start = {}) {
        Node* n = makeNode("Anchored", start);
        auto* p = n->add<PositionByScreen>();
        p->type = type;
        return p;
    }
};

// Offsets from an edge point inward, as world units or as a share of the visible size. In
// portrait, UpLeft with 0.5 lands at x = -2.8125 + 0.5 = -2.3125, and Right with 10 percent at
// 2.8125 - 0.5625 = 2.25. On an axis without an edge the offset counts from the centre with its
// sign kept, so -0.2 of height 10 gives y = -2.
TEST_F(ScreenLayoutTest, AnchorsScaleAndSlideOnThreeScreenShapes) {
    using T = PositionByScreen::PositionType;
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        useScreen(s);
        const float w = s.visibleWidth;

        PositionByScreen* upLeft = anchored(T::UpLeft, {9, 9, 0.25f});
        upLeft->percentOn = false;
        upLeft->position = {0.5f, 0.5f};
        upLeft->scaller = true;
        PositionByScreen* downCenter = anchored(T::DownCenter);
        downCenter->percent = {0, 0.1f};
        PositionByScreen* right = anchored(T::Right);
        right->percent = {0.1f, -0.2f};
        PositionByScreen* downRight = anchored(T::DownRight);
        downRight->percentOn = false;
        downRight->position = {1, 1};
        auto* slider = makeNode("Slide")->add<PositonByPercentScreen>();
        slider->source = {1, 2};
        slider->destination = {3, 4};
        Node* wide = makeNode("Wide");
        wide->add<BoxCollider>()->size = {1, 0.5f};
        wide->add<VelCollider2DSizeByScreen>()->screenWidth = true;
        step();

        Vec3 p = upLeft->transform().localPosition();
        EXPECT_NEAR(p.x, 0.5f - w / 2, 1e-3f);
        EXPECT_FLOAT_EQ(p.y, 4.5f);
        EXPECT_FLOAT_EQ(p.z, 0.25f);
        EXPECT_NEAR(upLeft->transform().localScale().x, s.scale, 1e-4f);
        EXPECT_EQ(upLeft->transform().localScale().z, 1.0f);
        EXPECT_NEAR(downCenter->transform().localPosition().x, 0, 1e-6f);
        EXPECT_FLOAT_EQ(downCenter->transform().localPosition().y, -4);
        EXPECT_EQ(downCenter->transform().localScale(), Vec3(1, 1, 1));
        EXPECT_NEAR(right->transform().localPosition().x, w / 2 - 0.1f * w, 1e-3f);
        EXPECT_FLOAT_EQ(right->transform().localPosition().y, -2);
        EXPECT_NEAR(downRight->transform().localPosition().x, w / 2 - 1, 1e-3f);
        EXPECT_FLOAT_EQ(downRight->transform().localPosition().y, -4);

        Vec3 q = slider->transform().position();
        // The destination's share is subtracted, so a factor above 1 adds it. On the tablet, x =
        // 1.3275 + 3 × 0.3275 = 2.31.
        EXPECT_NEAR(q.x, 1 * s.t - 3 * (1 - s.t), 1e-3f);
        EXPECT_NEAR(q.y, s.t * 2 - (1 - s.t) * 4, 1e-3f);
        EXPECT_NEAR(wide->get<BoxCollider>()->size.x, w, 1e-3f);
        EXPECT_EQ(wide->get<BoxCollider>()->size.y, 0.5f);

        // The camera must survive for the next screen; the other nodes go, so each shape is tested
        // on newly started components.
        for (auto& root : scene().roots())
            if (root->name != "Main Camera") root->destroy();
        step();
    }
}

// The unbounded portrait value is 0.5536. A lower bound of 0.6 lifts it, and a first factor of 4
// pushes it up to the limit of 1. With crossed bounds 0.9 and 0.4, testing the lower one first
// would give 0.9 instead of 0.4.
TEST_F(ScreenLayoutTest, ScreenScaleBoundsAreTestedUpperFirst) {
    const PositionByScreen::VisibleSize portrait{5.625f, 10};
    EXPECT_NEAR(PositionByScreen::screenScale(portrait, 1, 21, 0.5f, 1), 0.5536f, 1e-4f);
    EXPECT_FLOAT_EQ(PositionByScreen::screenScale(portrait, 1, 21, 0.6f, 1), 0.6f);
    EXPECT_FLOAT_EQ(PositionByScreen::screenScale(portrait, 4, 21, 0.5f, 1), 1);
    // Crossed bounds: the upper one wins.
    EXPECT_FLOAT_EQ(PositionByScreen::screenScale(portrait, 1, 21, 0.9f, 0.4f), 0.4f);
}

TEST_F(ScreenLayoutTest, NormalKeepsThePlaceButStillScales) {
    useScreen(kScreens[0]);
    PositionByScreen* p = anchored(PositionByScreen::PositionType::Normal, {1, 2, 3});
    p->scaller = true;
    step();
    EXPECT_EQ(p->transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_NEAR(p->transform().localScale().x, 0.5536f, 1e-4f);
}

TEST_F(ScreenLayoutTest, ActsOnlyOnChangesAndReanchorsWhenTheDeviceTurns) {
    useScreen(kScreens[0]);
    PositionByScreen* p = anchored(PositionByScreen::PositionType::UpRight);
    p->percentOn = false;
    p->scaller = true;
    step();
    EXPECT_NEAR(p->transform().localPosition().x, 2.8125f, 1e-5f);
    // Other code may move the node while nothing changes.
    p->transform().setLocalPosition({0, 0, 0});
    // Anchoring on every frame would pull the node back to x = 2.8125 here.
    step(2);
    EXPECT_EQ(p->transform().localPosition(), Vec3(0, 0, 0));

    engine->setScreenSize(1920, 1080);
    step();
    EXPECT_NEAR(p->transform().localPosition().x, 8.8889f, 1e-3f);
    EXPECT_FLOAT_EQ(p->transform().localPosition().y, 5);
    EXPECT_FLOAT_EQ(p->transform().localScale().x, 1);

    p->position = {1, 0};  // a setting change re-anchors too
    step();
    EXPECT_NEAR(p->transform().localPosition().x, 7.8889f, 1e-3f);
}

// The unequal multipliers 2 and 3 show which axis each menu uses. The column takes y, 3 × 0.5536 =
// 1.6608; the row takes neither; the grid takes both, 1.1072 and 1.6608. The last menu leaves
// scaller at its default, so its padding and entry scale must stay as they were.
TEST_F(ScreenLayoutTest, MenuItemScallerScalesEntriesAndPitches) {
    useScreen(kScreens[0]);
    const float s = 0.5536f;
    Node* vn = makeNode("Vertical");
    vn->add<BoxCollider>()->size = {4, 6};
    auto* vertical = vn->add<VelMenuVertical>();
    vertical->scaleItem = {1, 1, 7};
    auto* vs = vn->add<VelMenuItemScaller>();
    vs->scaller = true;
    vs->paddingMultiplier = {2, 3};
    Node* hn = makeNode("Horizontal");
    hn->add<BoxCollider>()->size = {6, 2};
    auto* horizontal = hn->add<VelMenuHorizontal>();
    auto* hs = hn->add<VelMenuItemScaller>();
    hs->scaller = true;
    hs->paddingMultiplier = {2, 3};
    Node* gn = makeNode("Grid");
    gn->add<BoxCollider>()->size = {6, 6};
    auto* grid = gn->add<VelMenuColumnsAndRows>();
    auto* gs = gn->add<VelMenuItemScaller>();
    gs->scaller = true;
    gs->paddingMultiplier = {2, 3};
    Node* off = makeNode("Off");
    off->add<BoxCollider>()->size = {6, 6};
    auto* untouched = off->add<VelMenuVertical>();
    untouched->padding = 0.25f;
    off->add<VelMenuItemScaller>();
    step();

    EXPECT_NEAR(vertical->scaleItem.x, s, 1e-4f);
    EXPECT_NEAR(vertical->scaleItem.y, s, 1e-4f);
    EXPECT_EQ(vertical->scaleItem.z, 7.0f);
    EXPECT_NEAR(vertical->padding, 3 * s, 1e-3f);
    EXPECT_NEAR(horizontal->padding, s, 1e-4f);  // no multiplier on a row
    EXPECT_NEAR(grid->padding.x, 2 * s, 1e-3f);
    EXPECT_NEAR(grid->padding.y, 3 * s, 1e-3f);
    EXPECT_EQ(untouched->padding, 0.25f);
    EXPECT_EQ(untouched->scaleItem, Vec3(1, 1, 1));
}

}  // namespace

}  // namespace gz::test
