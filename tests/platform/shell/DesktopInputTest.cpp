// SDL events as the desktop shell turns them into a frame's input: the mouse wheel and a trackpad
// pinch as pinch steps, screen fingers as touches, and losing the focus cancelling them.

#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/shell/DesktopShell.h"

namespace gz::test {
namespace {

class DesktopInput : public ::testing::Test {
protected:
    // Events only ever arrive with SDL's video running; the dummy driver needs no display.
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    Engine engine;
    Renderer renderer{1};
    DesktopShell shell{engine, renderer, DesktopOptions{}};

    void wheel(float notches, bool flipped = false) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.preciseY = notches;
        e.wheel.y = static_cast<Sint32>(notches);
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        shell.handle(e);
    }
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 77;  // a device SDL does not know: taken as a touch screen
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        shell.handle(e);
    }
};

}  // namespace

TEST_F(DesktopInput, TheWheelIsAPinchStepEitherWayRound) {
    wheel(1);
    wheel(0.5f);
    EXPECT_FLOAT_EQ(shell.input().next().pinchStep, 1.5f * kPinchPixelsPerWheelNotch);
    wheel(1, true);  // "natural" scrolling reports the same turn with the opposite sign
    EXPECT_FLOAT_EQ(shell.input().next().pinchStep, -kPinchPixelsPerWheelNotch);
    EXPECT_EQ(shell.input().next().pinchStep, 0);
}

TEST_F(DesktopInput, ScreenFingersAreTouchesAndLosingTheFocusCancelsThem) {
    finger(SDL_FINGERDOWN, 9001, 0.1f, 0.1f);
    finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f);
    InputState s = shell.input().next();
    ASSERT_EQ(s.touches.size(), 2u);
    EXPECT_EQ(s.touches[0].fingerId, 0) << "SDL's finger ids become 0, 1, ...";
    EXPECT_EQ(s.touches[1].fingerId, 1);
    EXPECT_EQ(s.pinchStep, 0) << "a touch-screen pinch is never also a pinch step";

    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    shell.handle(lost);
    s = shell.input().next();
    ASSERT_EQ(s.touches.size(), 2u);
    EXPECT_EQ(s.touches[0].phase, TouchPhase::Canceled);
    EXPECT_EQ(s.touches[1].phase, TouchPhase::Canceled);
    // The platform's own late lift of a cancelled finger changes nothing.
    finger(SDL_FINGERUP, 42, 0.5f, 0.5f);
    EXPECT_TRUE(shell.input().next().touches.empty());
}

}  // namespace gz::test
