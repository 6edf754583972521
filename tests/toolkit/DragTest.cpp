/*
 * Drags blocks with a simulated pointer and checks where they end up, how far they glide after
 * release, how deep they are placed and when a drag still counts as a tap. Each block carries a
 * VelMouseDelta, which measures the pointer's movement, and a VelDragg, which applies it to the
 * node and keeps the running offset. Depth comes from the static counter VelDragg::zOrder, which
 * goes down by 0.002 for each placement, so expected depths depend on the order in which drags are
 * set up and pressed.
 */
#include <vector>

#include "toolkit/VelDragg.h"
#include "toolkit/VelMouseDelta.h"
#include "toolkit/WidgetFixture.h"

namespace gz::test {

namespace {

class DragTest : public WidgetFixture {
protected:
    // A 2 x 2 block at `position` with a meter and a drag, in the order the scenes usually add them.
    VelDragg* makeDragg(const std::string& name, Vec3 position = {}) {
        Node* n = makeBlock(name, position, {2, 2});
        n->add<VelMouseDelta>();
        return n->add<VelDragg>();
    }

    // Presses at `from`, moves by each step (one frame each), releases where the pointer is.
    void gesture(Vec2 from, const std::vector<Vec2>& steps) {
        // The press gets a frame of its own, so the first move is measured from the press point.
        press(from);
        step();
        Vec2 p = from;
        for (const Vec2& s : steps) {
            p += s;
            moveTo(p);
            step();
        }
        release(p);
        step();
    }
};

// A limit gives the lowest x and y offsets, then the highest: {-3, 0, 0, 0} lets x run from -3 to
// 0. The offset is clamped on every step, not at the end. Moving -4 stops at -3, and the following
// +1 leads to -2 at once, where an unclamped sum would give -3.
TEST_F(DragTest, LimitsAndAxesHoldTheOffset) {
    struct Case {
        const char* name;
        bool scrolledX, scrolledY, limited;
        Rect limit;
        std::vector<Vec2> steps;
        Vec2 expected;
    };
    const std::vector<Case> cases = {
        {"horizontal: no move right of the start", true, false, true, {-3, 0, 0, 0}, {{0.5f, 0}, {0.5f, 0}}, {0, 0}},
        {"horizontal: at most 3 left", true, false, true, {-3, 0, 0, 0}, {{-2, 0}, {-2, 0}, {-1, 0}}, {-3, 0}},
        {"horizontal: never vertical", true, false, true, {-3, 0, 0, 0}, {{-1, 1}, {0, -2}}, {-1, 0}},
        {"back from the bound at once", true, false, true, {-3, 0, 0, 0}, {{-4, 0}, {1, 0}}, {-2, 0}},
        {"vertical only", false, true, false, {}, {{1, 0.5f}, {1, 0.5f}}, {0, 1}},
        {"free", true, true, false, {}, {{1, 0.5f}, {-0.25f, 0.5f}}, {0.75f, 1}},
        {"box limit on both axes", true, true, true, {-1, -1, 1, 1}, {{2, -2}}, {1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VelDragg* drag = makeDragg(c.name);
        // A glide after the release would carry the block past the expected offset.
        drag->slide = false;
        drag->scrolledX = c.scrolledX;
        drag->scrolledY = c.scrolledY;
        drag->limited = c.limited;
        drag->setPropertyLimit(c.limit);
        step();
        gesture({0, 0}, c.steps);
        // The blocks start at the origin, so position and offset agree in x and y. The depth order
        // changes the position's z, while the offset's z stays 0.
        Vec3 p = drag->transform().position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(drag->getTotalSwitch().x, c.expected.x, 1e-4f);
        EXPECT_NEAR(drag->getTotalSwitch().y, c.expected.y, 1e-4f);
        EXPECT_EQ(drag->getTotalSwitch().z, 0.0f);
        drag->node()->destroy();
        step();
    }
}

TEST_F(DragTest, MeterStepsBeforeTheDragOnTheSameNode) {
    // The drag is added first, so only the hook order puts the meter's step first.
    Node* n = makeBlock("Late meter", {}, {2, 2});
    auto* drag = n->add<VelDragg>();
    n->add<VelMouseDelta>();
    drag->slide = false;
    step();
    press({0, 0});
    step();
    moveTo({0.1f, 0});
    step();
    // A drag that ran ahead of the meter would work with the previous reading and still be at 0
    // here.
    EXPECT_NEAR(n->transform.position().x, 0.1f, 1e-5f);
    moveTo({0.4f, 0});
    step();
    EXPECT_NEAR(n->transform.position().x, 0.4f, 1e-5f);
    release({0.4f, 0});
    step();
}

TEST_F(DragTest, SlideDecaysPerFrameAndStopsBelowOneHundredth) {
    VelDragg* drag = makeDragg("Glider");
    step();
    press({0, 0});
    step();
    std::vector<float> moves;
    float last = drag->transform().position().x;
    moveTo({0.2f, 0});
    step();
    // The drag step and the frame step of the same frame both move by 0.2.
    float now = drag->transform().position().x;
    EXPECT_NEAR(now - last, 0.4f, 1e-5f);
    // Takes off the drag step's 0.2 and keeps the frame step's share, which is the first move of
    // the glide.
    moves.push_back(now - last - 0.2f);
    last = now;
    release({0.2f, 0});
    // The glide needs 58 more frames; the rest of the 80 show that it has really stopped.
    for (int i = 0; i < 80; ++i) {
        step();
        now = drag->transform().position().x;
        // Frames without movement are left out, so the size of the list is the length of the
        // glide.
        if (now != last) moves.push_back(now - last);
        last = now;
    }
    ASSERT_GE(moves.size(), 3u);
    EXPECT_NEAR(moves[0], 0.2f, 1e-5f);
    // Each frame keeps 95 percent: 0.2 * 0.95 = 0.19, then 0.19 * 0.95 = 0.1805.
    EXPECT_NEAR(moves[1], 0.19f, 1e-5f);
    EXPECT_NEAR(moves[2], 0.1805f, 1e-5f);
    // 0.2 × 0.95^58 ≈ 0.0102 is the last step; the next (≈ 0.0097) is cut to nothing.
    ASSERT_EQ(moves.size(), 59u);
    EXPECT_NEAR(moves.back(), 0.2f * std::pow(0.95f, 58.0f), 1e-5f);
}

// The glide's power comes from the latest drag step, not from the whole gesture. The still frame
// sets it to zero, so the release after a move of 0.5 carries the block no further.
TEST_F(DragTest, HoldingStillStopsAGlide) {
    VelDragg* drag = makeDragg("Held");
    step();
    press({0, 0});
    step();
    moveTo({0.5f, 0});
    step();
    step();  // a drag step without movement
    float x = drag->transform().position().x;
    release({0.5f, 0});
    step(5);
    EXPECT_FLOAT_EQ(drag->transform().position().x, x);
}

TEST_F(DragTest, SwitchPlusIsUnclampedUntilTheNextFrame) {
    VelDragg* drag = makeDragg("Restored", {0, 0, 0});
    drag->scrolledY = false;
    drag->limited = true;
    drag->setPropertyLimit({-3, 0, 0, 0});
    step();
    // Read after the first frame, once the depth order has placed the node. The 7 passed below
    // must not change it.
    const float z = drag->transform().localPosition().z;
    drag->setCurrentPositionPlusSwitch({-5, 0, 7});
    EXPECT_FLOAT_EQ(drag->transform().position().x, -5);
    EXPECT_FLOAT_EQ(drag->transform().localPosition().z, z);
    EXPECT_EQ(drag->getTotalSwitch(), Vec3(-5, 0, 0));
    step();
    EXPECT_FLOAT_EQ(drag->transform().position().x, -3);
    EXPECT_FLOAT_EQ(drag->getTotalSwitch().x, -3);
    // The pull itself became the glide's power: it goes on, but never leaves the limit again.
    for (int i = 0; i < 30; ++i) {
        step();
        const float x = drag->transform().position().x;
        EXPECT_GE(x, -3.0f);
        EXPECT_LE(x, 0.0f);
    }
}

// A second or third init must neither clear the offset nor take another depth. Three calls
// therefore leave the counter at a single step, -0.002.
TEST_F(DragTest, InitTwiceResetsNothing) {
    VelDragg* drag = makeDragg("Twice");
    drag->slide = false;
    drag->init();
    const float z = drag->transform().localPosition().z;
    drag->setCurrentPositionPlusSwitch({1, 2, 0});
    drag->init();
    step();  // onStart calls init again
    EXPECT_EQ(drag->getTotalSwitch(), Vec3(1, 2, 0));
    EXPECT_FLOAT_EQ(drag->transform().localPosition().z, z);
    EXPECT_FLOAT_EQ(VelDragg::zOrder, -0.002f);
}

// The first frame places the three drags in creation order. Pressing A takes the next step,
// -0.008, which puts it in front of C at -0.006. Pressing it again changes nothing, because it
// already holds the front depth, so repeated taps do not use up depth.
TEST_F(DragTest, DepthStepsBringPressedNodesToTheFront) {
    VelDragg* a = makeDragg("A", {-2, 0, 0});
    VelDragg* b = makeDragg("B", {0, 2, 0});
    VelDragg* c = makeDragg("C", {2, 0, 0});
    step();
    EXPECT_FLOAT_EQ(a->transform().localPosition().z, -0.002f);
    EXPECT_FLOAT_EQ(b->transform().localPosition().z, -0.004f);
    EXPECT_FLOAT_EQ(c->transform().localPosition().z, -0.006f);

    shell->tap(screen({-2, 0}));
    EXPECT_FLOAT_EQ(a->transform().localPosition().z, -0.008f);
    shell->tap(screen({-2, 0}));
    EXPECT_FLOAT_EQ(a->transform().localPosition().z, -0.008f);
    EXPECT_FLOAT_EQ(VelDragg::zOrder, -0.008f);
    // Pressing keeps x and y.
    EXPECT_FLOAT_EQ(a->transform().localPosition().x, -2);

    // Out of the ordering: an uncontrolled node, one behind the camera plane's front (z > 0).
    VelDragg* free = makeDragg("Free", {0, -2, 0});
    free->zOrderControlled = false;
    VelDragg* behind = makeDragg("Behind", {-2, -3, 0.5f});
    step();
    EXPECT_EQ(free->transform().localPosition().z, 0.0f);
    EXPECT_EQ(behind->transform().localPosition().z, 0.5f);
    shell->tap(screen({0, -2}));
    shell->tap(screen({-2, -3}));
    EXPECT_EQ(free->transform().localPosition().z, 0.0f);
    EXPECT_EQ(behind->transform().localPosition().z, 0.5f);
    EXPECT_FLOAT_EQ(VelDragg::zOrder, -0.008f);
}

// A node that already has a negative z keeps it and pulls the counter along. The next drag goes
// one step further, -0.5 - 0.002 = -0.502, and so lands in front of it.
TEST_F(DragTest, PresetDepthMovesTheCounter) {
    VelDragg* deep = makeDragg("Deep", {0, 0, -0.5f});
    step();
    EXPECT_FLOAT_EQ(deep->transform().localPosition().z, -0.5f);
    EXPECT_FLOAT_EQ(VelDragg::zOrder, -0.5f);
    VelDragg* fresh = makeDragg("Fresh", {3, 0, 0});
    step();
    EXPECT_FLOAT_EQ(fresh->transform().localPosition().z, -0.502f);
}

// Travel is the signed sum of the steps along the scrolled axes: 5 px out and 5 back make 0, and
// 50 px up do not count when vertical scrolling is off. At least one drag step must have run, so
// an immediate release fires nothing.
TEST_F(DragTest, TapDetectorFiresOnlyForSmallTravel) {
    struct Case {
        const char* name;
        bool isActivateEvent, scrolledY;
        std::vector<Vec2> stepsPx;  // pointer moves in screen pixels (100 px = 1 unit)
        int fires;
    };
    const std::vector<Case> cases = {
        {"released before any drag step", true, true, {}, 0},
        {"held still", true, true, {{0, 0}}, 1},
        {"0.03 is still a tap", true, true, {{3, 0}}, 1},
        {"0.04 is not", true, true, {{4, 0}}, 0},
        {"out and back counts the sum", true, true, {{5, 0}, {-5, 0}}, 1},
        {"vertical travel on a horizontal drag", true, false, {{0, 50}}, 1},
        {"detector off", false, true, {{0, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VelDragg* drag = makeDragg(c.name);
        drag->slide = false;
        drag->isActivateEvent = c.isActivateEvent;
        drag->scrolledY = c.scrolledY;
        int fired = 0;
        drag->activateEvent.listeners.push_back([&] { ++fired; });
        step();
        Vec2 p = screen({0, 0});
        shell->press(p);
        step();
        // A step of {0, 0} moves nothing but still spends a frame with the button held, which is
        // what sets it apart from an empty list.
        for (const Vec2& s : c.stepsPx) {
            p += s;
            shell->moveTo(p);
            step();
        }
        shell->release(p);
        step();
        EXPECT_EQ(fired, c.fires);
        drag->node()->destroy();
        step();
    }
}

// The meter must drop to zero on release, or whoever reads it between presses would see the last
// movement again.
TEST_F(DragTest, MeterReadsZeroBetweenPresses) {
    Node* n = makeBlock("Meter", {}, {2, 2});
    auto* meter = n->add<VelMouseDelta>();
    step();
    press({0, 0});
    step();
    moveTo({0.5f, -0.25f});
    step();
    EXPECT_NEAR(meter->x(), 0.5f, 1e-5f);
    EXPECT_NEAR(meter->y(), -0.25f, 1e-5f);
    release({0.5f, -0.25f});
    step();
    EXPECT_EQ(meter->x(), 0.0f);
    EXPECT_EQ(meter->y(), 0.0f);
}

}  // namespace

}  // namespace gz::test
