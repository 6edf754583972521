// The touch list and the pinch step as components see them, fed by the input builder and by input
// scripts.

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "support/EngineFixture.h"

namespace gz::test {
namespace {

std::string listed(const InputState& s) {
    static const char* names[] = {"began", "moved", "stationary", "ended", "cancelled"};
    std::string out;
    for (auto& t : s.touches) {
        if (!out.empty()) out += " ";
        // The phase's number is the index into names, so that table must keep the order of the
        // enum.
        out += std::to_string(t.fingerId) + ":" + names[static_cast<int>(t.phase)];
    }
    return out;
}

// Records the touch list and pinch step of every frame.
class InputLog : public Component {
public:
    static std::vector<std::string>& frames() {
        static std::vector<std::string> f;
        return f;
    }
    static float& pinchSum() {
        static float p = 0;
        return p;
    }
    void onFrame() override {
        const InputState& in = engine().input();
        // A frame without touches still adds an entry, an empty string, so the position in the
        // list is the frame's number.
        frames().push_back(listed(in));
        pinchSum() += in.pinchStep;
    }
};

class Touch : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        InputLog::frames().clear();
        // Both logs are statics that outlive a test, so they are reset before the node that writes
        // to them exists.
        InputLog::pinchSum() = 0;
        makeNode("Log", {0, 0, 0})->add<InputLog>();
    }
    std::string run(const std::string& script) {
        std::vector<std::string> errors;
        shell->runScriptText(script, "t", errors);
        // Only the first error is returned, and an empty string means that the script ran without
        // any.
        return errors.empty() ? "" : errors.front();
    }
};

}  // namespace

TEST(InputBuilderTouch, PhasesAcrossFrames) {
    InputBuilder b;
    b.touchBegin(0, {10, 10});
    EXPECT_EQ(listed(b.next()), "0:began");
    b.touchBegin(1, {50, 10});
    b.touchMove(0, {12, 10});
    EXPECT_EQ(listed(b.next()), "0:moved 1:began");
    EXPECT_EQ(listed(b.next()), "0:stationary 1:stationary");
    b.touchEnd(0, {12, 10});
    InputState s = b.next();
    // An ended finger is listed for exactly one more frame, so the frame after this one holds
    // finger 1 alone.
    EXPECT_EQ(listed(s), "0:ended 1:stationary");
    EXPECT_TRUE(s.pointerUp) << "the first finger is the primary pointer";
    EXPECT_EQ(listed(b.next()), "1:stationary");
    // A new finger takes the lowest free id.
    EXPECT_EQ(b.fingersDown(), std::vector<int>{1});
}

TEST(InputBuilderTouch, BeginAndEndInOneFrameAreBothSeen) {
    InputBuilder b;
    b.touchBegin(0, {10, 10});
    b.touchMove(0, {20, 10});
    b.touchEnd(0, {30, 10});
    // One frame can show only one phase per finger. The first keeps "began" but already has the
    // last position, x = 30, and the end is held over to the next frame.
    InputState first = b.next();
    EXPECT_EQ(listed(first), "0:began");
    EXPECT_EQ(first.touches[0].position, (Vec2{30, 10}));
    EXPECT_EQ(listed(b.next()), "0:ended");
    EXPECT_EQ(listed(b.next()), "");
}

TEST(InputBuilderTouch, CancelledFingersLeaveAndReleaseThePointer) {
    InputBuilder b;
    b.touchBegin(0, {10, 10});
    b.touchBegin(1, {40, 10});
    // Takes both begins out in a frame of their own, so that the cancels below meet fingers
    // already seen as down.
    b.next();
    b.touchCancel(0);
    b.touchCancel(1);
    InputState s = b.next();
    EXPECT_EQ(listed(s), "0:cancelled 1:cancelled");
    EXPECT_TRUE(s.pointerUp);
    EXPECT_FALSE(s.pointerHeld);
    // Late events from the platform for a cancelled finger change nothing.
    b.touchMove(0, {99, 99});
    b.touchEnd(1, {99, 99});
    EXPECT_EQ(listed(b.next()), "");
}

TEST(InputBuilderTouch, PinchStepsAddUpWithinAFrameAndLastOne) {
    InputBuilder b;
    b.pinch(24, {100, 200});
    b.pinch(-10, {110, 210});
    InputState s = b.next();
    // 24 - 10 = 14, while the centre is simply that of the last call. The step belongs to one
    // frame and is 0 again in the next.
    EXPECT_FLOAT_EQ(s.pinchStep, 14);
    EXPECT_EQ(s.pinchCenter, (Vec2{110, 210}));
    EXPECT_EQ(b.next().pinchStep, 0);
}

TEST_F(Touch, ScriptTouchLinesGoIntoTheNextFrame) {
    // Touch lines only queue input; each "wait 1" runs the frame that delivers it, so four waits
    // give four entries. Finger 0 has no line before the second wait and is listed as stationary
    // by itself.
    EXPECT_EQ(run("touch 0 began 100 100\n"
                  "touch 1 began 200 100\n"
                  "wait 1\n"
                  "touch 1 moved 220 100\n"
                  "wait 1\n"
                  "touch 0 stationary 100 100\n"
                  "touch 1 ended 220 100\n"
                  "wait 1\n"
                  "touch 0 cancelled 100 100\n"
                  "wait 1\n"),
              "");
    std::vector<std::string> expected = {"0:began 1:began", "0:stationary 1:moved", "0:stationary 1:ended",
                                         "0:cancelled"};
    EXPECT_EQ(InputLog::frames(), expected);
}

TEST_F(Touch, ScriptWheelIsAPinchStep) {
    EXPECT_EQ(run("wheel 2 270 480\nwait 1\nwheel -0.5 270 480\nwait 1\n"), "");
    // The two notches, 2 and -0.5, arrive in separate frames, and the log adds them up to 1.5.
    EXPECT_FLOAT_EQ(InputLog::pinchSum(), 1.5f * kPinchPixelsPerWheelNotch);
}

TEST_F(Touch, ScriptLinesThatCannotRunNameTheirLine) {
    struct Case {
        const char* script;
        const char* error;
    };
    // The "t" in each error is the script name given by run, and the number is the script line
    // counted from 1. In the two-line case the first line runs and the second is named. Frame
    // counts that are huge, fractional or not a number get the usage text.
    const Case cases[] = {
        {"touch 0 moved 1 1", "t:1: finger 0 is not down"},
        {"touch 0 began 1 1\ntouch 0 began 2 2", "t:2: finger 0 is already down"},
        {"touch 0 began 1 1\nwait 1\ntouch 0 stationary 5 5", "t:3: a stationary finger stays where it is"},
        {"touch 0 pressed 1 1", "t:1: usage: touch ID began|moved|stationary|ended|cancelled X Y"},
        {"touch x began 1 1", "t:1: usage: touch ID began|moved|stationary|ended|cancelled X Y"},
        {"touch 0 began 1", "t:1: usage: touch ID began|moved|stationary|ended|cancelled X Y"},
        {"wait 1e10", "t:1: usage: wait FRAMES (0 to 1000000)"},
        {"wait 2.5", "t:1: usage: wait FRAMES (0 to 1000000)"},
        {"wait nan", "t:1: usage: wait FRAMES (0 to 1000000)"},
        {"drag 0 0 1 1 1e10", "t:1: usage: drag X1 Y1 X2 Y2 FRAMES"},
        {"pinch 0 0 10 20 inf", "t:1: usage: pinch CX CY D0 D1 FRAMES (finger distance in pixels)"},
    };
    for (auto& c : cases) {
        // Fingers left down by one case must not leak into the next.
        shell->input().touchCancel(0);
        // The cancel reaches the finger in this frame. Without it a later "touch 0 began" would
        // report a finger already down in place of the expected error. For the first case, with no
        // finger down, the cancel does nothing.
        shell->step();
        EXPECT_EQ(run(c.script), c.error) << c.script;
    }
}

}  // namespace gz::test
