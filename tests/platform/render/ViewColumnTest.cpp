// A screen wider than the widest view shows the view as a centred column: scenes lay out to the
// column, input lands in it where the eye sees it, and the sides show the camera's background.

#include <gtest/gtest.h>

#include "platform/input/BoxCollider.h"
#include "platform/input/PointerDispatch.h"
#include "support/EngineFixture.h"

namespace gz::test {
namespace {

class ViewColumn : public EngineFixture {
protected:
    ViewColumn() {
        screenWidth = 1280;
        screenHeight = 800;
        maxViewAspect = kPhoneViewAspect;
    }
};

}  // namespace

TEST_F(ViewColumn, WideScreensGetAPhoneColumnAndNarrowOnesTheWholeScreen) {
    struct Case {
        int width, height, viewWidth, offset;
    };
    const Case cases[] = {{1280, 800, 450, 415}, {1920, 1080, 608, 656}, {540, 960, 540, 0}, {720, 1600, 720, 0}};
    for (const Case& c : cases) {
        engine->setScreenSize(c.width, c.height);
        EXPECT_EQ(engine->screenWidth(), c.viewWidth) << c.width << "x" << c.height;
        EXPECT_EQ(engine->windowWidth(), c.width);
        EXPECT_EQ(engine->viewOffsetX(), c.offset);
    }
}

TEST_F(ViewColumn, APressOnTheColumnReachesWhatIsDrawnThereAndTheSidesShowTheBackground) {
    Camera* cam = addCamera(5);  // 800 pixels show 10 units: 80 pixels a unit
    cam->background = {0, 0, 1, 1};
    Node* target = makeNode("Target", {1, 0, 0});
    target->add<BoxCollider>()->size = {0.2f, 0.2f};
    step();
    const Vec2 onScreen = shell->worldToScreen({1, 0});
    EXPECT_NEAR(onScreen.x, 640 + 80, 0.5f) << "world x 1 is drawn 80 pixels right of the window's centre";
    shell->input().pointerMove(onScreen);
    step();
    EXPECT_NEAR(engine->input().pointer.x, 225 + 80, 0.5f) << "the scene measures from the column's edge";
    EXPECT_EQ(engine->pointer().query(cam->screenToWorld(engine->input().pointer).xy()), target->get<BoxCollider>());

    Ref<Picture> frame = shell->grabFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), 1280) << "the frame is the whole window";
    for (int x : {0, 414, 865, 1279}) EXPECT_EQ(frame->getPixel(x, 400), Color(0, 0, 1, 1)) << "x " << x;
}

}  // namespace gz::test
