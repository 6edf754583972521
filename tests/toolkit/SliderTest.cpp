/*
 * Drives a slider through its field, its setter and real pointer input, and compares the handle's
 * place with the values its event delivers. A fraction p puts the handle at 4p - 2 on the track
 * and delivers p times max. The first step creates the handle and may deliver a start value, so
 * most tests run it and then clear the record before acting.
 */
#include <vector>

#include "toolkit/VelSlider.h"
#include "toolkit/WidgetFixture.h"

namespace gz::test {

namespace {

// A 4-unit track from x = -2 to 2 whose collider is 6 units wide, so presses can land beyond the
// track's ends.
class SliderTest : public WidgetFixture {
protected:
    // The listener is attached before the first step, so a start delivery is recorded too. Fields
    // must also be final by then.
    VelSlider* makeSlider(float percent, float max = 1) {
        Node* n = makeNode("Slider", {0, 0, 0});
        n->add<SpriteRenderer>()->setSprite(block({4, 0.5f}));
        n->add<BoxCollider>()->size = {6, 1};
        auto* s = n->add<VelSlider>();
        s->handle = block({0.2f, 0.2f});
        s->percent = percent;
        s->max = max;
        s->onChangeFloat.listeners.push_back([this](float v) { delivered.push_back(v); });
        return s;
    }
    float handleX(VelSlider* s) const { return s->getHandleObject()->transform.localPosition().x; }

    std::vector<float> delivered;
};

TEST_F(SliderTest, StartPlacesTheHandleInFrontAndDeliversANonZeroStart) {
    VelSlider* s = makeSlider(0.25f, 4);
    step();
    Node* h = s->getHandleObject();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->name, "Handle");
    EXPECT_EQ(h->parent(), s->node());
    EXPECT_FLOAT_EQ(h->transform.position().x, -1);
    EXPECT_FLOAT_EQ(h->transform.position().z, -0.01f);
    EXPECT_EQ(delivered, std::vector<float>{1.0f});
    step(3);
    EXPECT_EQ(delivered.size(), 1u);
}

// A written field takes effect in the next step, and the delivery follows the clamped value: from
// 0.5, writing 1.7 delivers 1 × 2 = 2 once, while from 1 it delivers nothing because the result is
// unchanged.
TEST_F(SliderTest, OutOfRangeValuesAreClampedOnTheNextFrame) {
    struct Case {
        const char* name;
        float start, written, reads;
        std::vector<float> delivered;  // after the write
    };
    const std::vector<Case> cases = {
        {"above 1 delivers max once", 0.5f, 1.7f, 1, {2}},
        {"above 1 when already at 1", 1, 1.7f, 1, {}},
        {"below 0", 0.5f, -3, 0, {0}},
        {"in range", 0.5f, 0.75f, 0.75f, {1.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VelSlider* s = makeSlider(c.start, 2);
        step();
        delivered.clear();
        s->percent = c.written;
        step();
        EXPECT_FLOAT_EQ(s->percent, c.reads);
        EXPECT_FLOAT_EQ(handleX(s), 4 * c.reads - 2);
        step(2);
        EXPECT_EQ(delivered, c.delivered);
        s->node()->destroy();
        step();
    }
}

TEST_F(SliderTest, PressBeyondTheTrackEndSnapsToTheEnd) {
    VelSlider* s = makeSlider(0.5f);
    step();
    delivered.clear();
    // x = -2.5 is inside the collider, which reaches -3, but past the track's end at -2.
    press({-2.5f, 0});
    step();
    EXPECT_FLOAT_EQ(s->percent, 0);
    EXPECT_FLOAT_EQ(handleX(s), -2);
    EXPECT_EQ(delivered, std::vector<float>{0});
    release({-2.5f, 0});
    step();
}

// The drag adds pointer movement to the clamped handle position. Moving on to 2.8 leaves the
// handle at 2, and going back to 2.3 moves it by -0.5 to 1.5, a fraction of 3.5 / 4 = 0.875.
// Following the pointer's absolute position would keep it at 2.
TEST_F(SliderTest, DragStopsAtTheEndAndComesBackAtOnce) {
    VelSlider* s = makeSlider(0.5f);
    step();
    delivered.clear();
    press({0, 0});
    step();
    for (float x : {1.0f, 2.0f, 2.8f}) {
        moveTo({x, 0});
        step();
    }
    EXPECT_FLOAT_EQ(handleX(s), 2);
    EXPECT_FLOAT_EQ(s->percent, 1);
    moveTo({2.3f, 0});  // half a unit back: no dead zone
    step();
    EXPECT_NEAR(handleX(s), 1.5f, 1e-5f);
    EXPECT_NEAR(s->percent, 0.875f, 1e-6f);
    release({2.3f, 0});
    step();
    // One delivery per frame in which the value changed.
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_NEAR(delivered[0], 0.75f, 1e-6f);
    EXPECT_FLOAT_EQ(delivered[1], 1);
    EXPECT_NEAR(delivered[2], 0.875f, 1e-6f);
}

// The setter moves the handle and delivers without waiting for a frame. The empty record also
// shows that a start at 0 delivers nothing.
TEST_F(SliderTest, SetPercentDeliversAtOnceOnlyOnChange) {
    VelSlider* s = makeSlider(0, 100);
    step();
    s->setPercent(0);
    EXPECT_TRUE(delivered.empty());
    s->setPercent(0.5f);
    EXPECT_EQ(delivered, std::vector<float>{50});
    EXPECT_FLOAT_EQ(handleX(s), 0);
    s->setPercent(0.5f);
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(SliderTest, BoundCallsReceiveTheValue) {
    VelSlider* s = makeSlider(0, 10);
    ASSERT_TRUE(s->onChangeFloat.addCall(recorder("Opacity"), "value"));
    step();
    s->setPercent(0.3f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "Opacity=" + std::to_string(0.3f * 10));
}

}  // namespace

}  // namespace gz::test
