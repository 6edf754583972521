// The point query's frontmost choice and the routing of pointer hooks.

#include <gtest/gtest.h>

#include "platform/input/BoxCollider.h"
#include "platform/input/PointerDispatch.h"
#include "platform/reflect/TypeRegistry.h"
#include "support/EngineFixture.h"

namespace gz::test {
namespace {

// One list shared by every HookLog, so the order of calls across different nodes can be checked.
// The static outlives each test, which is why SetUp clears it.
std::vector<std::string>& hooks() {
    static std::vector<std::string> h;
    return h;
}

class HookLog : public Component {
public:
    void onPressBegin() override { hooks().push_back(nodeName() + ":press"); }
    void onPressDrag() override { hooks().push_back(nodeName() + ":drag"); }
    void onPressEnd() override { hooks().push_back(nodeName() + ":end"); }
    void onPointerEnter() override { hooks().push_back(nodeName() + ":enter"); }
    void onPointerExit() override { hooks().push_back(nodeName() + ":exit"); }
};

class Pointer : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The 5 is half the view's height in world units: 960 pixels over 10 units give 96 pixels
        // a unit, and the width of 540 pixels spans 5.625 units.
        addCamera(5);  // 540 x 960: 96 pixels per world unit
        hooks().clear();
    }
    Node* box(const std::string& name, const Vec3& pos, const Vec2& size) {
        Node* n = makeNode(name, pos);
        n->add<BoxCollider>()->size = size;
        n->add<HookLog>();
        return n;
    }
};

}  // namespace

TEST_F(Pointer, FrontmostIsSmallestZThenLaterInTreeOrder) {
    struct Case {
        const char* what;
        float zA, zB, zC;
        const char* expected;
    };
    // At the query point x = 0.2 all three boxes overlap (A spans -1 to 1, B -0.5 to 1.5, C -1.5
    // to 0.5), so only z and tree order can decide between them.
    const Case cases[] = {
        {"nearest wins", 0, -1, 1, "B"},
        {"order does not matter", -2, -1, 1, "A"},
        {"equal z: later in tree order", 0, 0, 0, "C"},
        {"equal near pair: the later one", -1, -1, 0, "B"},
    };
    for (auto& c : cases) {
        Node* a = box("A", {0, 0, c.zA}, {2, 2});
        Node* b = box("B", {0.5f, 0, c.zB}, {2, 2});
        Node* cc = box("C", {-0.5f, 0, c.zC}, {2, 2});
        BoxCollider* hit = engine->pointer().query({0.2f, 0.2f});
        ASSERT_NE(hit, nullptr) << c.what;
        EXPECT_EQ(hit->node()->name, c.expected) << c.what;
        a->destroy();
        b->destroy();
        cc->destroy();
        // Gives the destroyed nodes a frame to go before the next case puts new boxes in the same
        // places, where a leftover one could win the query.
        step();
    }
}

TEST_F(Pointer, RotatedBoxIsHitAsOrientedBox) {
    Node* n = box("R", {0, 0, 0}, {4, 0.5f});
    n->transform.setLocalAngleZ(45);
    // (1, 1) lies on the turned long axis, 1.41 from the centre and within the half length of 2.
    // (1.5, 0) turned back by 45 degrees is about (1.06, -1.06), well past the half height of
    // 0.25.
    EXPECT_EQ(engine->pointer().query({1, 1}), n->get<BoxCollider>());
    EXPECT_EQ(engine->pointer().query({1.5f, 0}), nullptr);  // inside the axis-aligned bounds only
    Bounds b = n->get<BoxCollider>()->bounds();
    EXPECT_NEAR(b.size.x, (4 + 0.5f) / std::sqrt(2.0f), 1e-4);
}

// A target smaller than 44 points takes presses within 44 points around its centre, in points of
// the screen (3 pixels each on a phone drawing 1080 pixels across 360), unless something in front
// takes them; between two, the nearer one.
TEST_F(Pointer, SmallTargetsTakePressesWithin44PointsAroundThem) {
    box("Back", {0, 0, 1}, {100, 100});
    box("Handle", {0, 0, 0}, {0.2f, 0.2f});
    box("Near", {1, 0, 0}, {0.2f, 0.2f});
    box("Cover", {0, -3, -1}, {2, 2});
    box("Under", {0, -1.9f, 0}, {0.2f, 0.2f});
    struct Case {
        float pixelsPerPoint;
        Vec2 at;
        const char* expected;
    };
    // 96 pixels per unit: 44 points are 0.458 units at 1 pixel a point, 1.375 at 3.
    const std::vector<Case> cases = {
        {1, {0.2f, 0}, "Handle"},  {1, {0.3f, 0}, "Back"},     {3, {0.3f, 0.6f}, "Handle"}, {3, {0, 0.7f}, "Back"},
        {3, {0.45f, 0}, "Handle"}, {3, {0.55f, 0}, "Near"},    {3, {0, -1.5f}, "Under"},    {3, {0, -1.95f}, "Under"},
        {3, {0.3f, -2.05f}, "Cover"},
    };
    // At 3 pixels a point the reach is half of 1.375, about 0.69: 0.6 above Handle still hits it,
    // 0.7 falls to Back. At x = 0.55 Near is 0.45 away and Handle 0.55, so Near wins. Cover's top
    // edge is at y = -2, so -2.05 is inside it and its smaller z beats Under's reach.
    for (const Case& c : cases) {
        engine->setPixelsPerPoint(c.pixelsPerPoint);
        BoxCollider* hit = engine->pointer().query(c.at);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->node()->name, c.expected) << c.at.x << ", " << c.at.y << " at " << c.pixelsPerPoint;
    }
    engine->setPixelsPerPoint(1);
}

TEST_F(Pointer, InactiveAndDisabledCollidersAreNotHit) {
    Node* front = box("Front", {0, 0, -1}, {2, 2});
    Node* back = box("Back", {0, 0, 0}, {2, 2});
    front->setActive(false);
    EXPECT_EQ(engine->pointer().query({0, 0})->node(), back);
    // Front is made active again first, so the second query can miss it only because its collider
    // is disabled.
    front->setActive(true);
    front->get<BoxCollider>()->setEnabled(false);
    EXPECT_EQ(engine->pointer().query({0, 0})->node(), back);
}

TEST_F(Pointer, PressDragAndEndGoToThePressedCollider) {
    box("Left", {-1.5f, 0, 0}, {2, 2});
    box("Right", {1.5f, 0, 0}, {2, 2});
    Vec2 left = shell->worldToScreen({-1.5f, 0}), right = shell->worldToScreen({1.5f, 0});
    shell->press(left);
    step();
    shell->moveTo(right);
    step();
    shell->release(right);
    step();
    // The second frame moves enter and exit over to Right, but the drag still goes to Left, which
    // took the press. The release over Right also ends on Left.
    EXPECT_EQ(hooks(), (std::vector<std::string>{"Left:enter", "Left:press", "Left:exit", "Right:enter", "Left:drag",
                                                 "Left:end"}));
}

TEST_F(Pointer, DragStepsRunEveryHeldFrameEvenWithoutMovement) {
    box("B", {0, 0, 0}, {2, 2});
    Vec2 p = shell->worldToScreen({0, 0});
    shell->press(p);
    // The first of these frames gives the press and the other two a drag each; the release frame
    // gives only the end.
    step(3);
    shell->release(p);
    step();
    EXPECT_EQ(hooks(), (std::vector<std::string>{"B:enter", "B:press", "B:drag", "B:drag", "B:end"}));
}

TEST_F(Pointer, PressOnEmptySpaceGoesNowhere) {
    box("B", {0, 0, 0}, {1, 1});
    shell->tap(shell->worldToScreen({2, 2}));
    EXPECT_TRUE(hooks().empty());
}

TEST_F(Pointer, ScreenPositionsCountFromTheBottomLeft) {
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->screenToWorld({0, 0}).xy(), Vec2(-2.8125f, -5));
    EXPECT_EQ(cam->screenToWorld({540, 960}).xy(), Vec2(2.8125f, 5));
    EXPECT_EQ(cam->worldToScreen({0, 0, 0}), Vec2(270, 480));
}

}  // namespace gz::test
