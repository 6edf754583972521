// The window's frames as the desktop shell hands them on: only a newly drawn frame, or one the
// window lost (exposed, resized, lost context), reaches the window, and a window where nothing
// happens reports itself idle so the host can sleep. SDL's dummy driver stands in for a display.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/core/Redraw.h"
#include "platform/shell/DesktopShell.h"
#include "support/EngineFixture.h"

namespace gz::test {
namespace {

class DesktopIdle : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        camera = addCamera();
        DesktopOptions options;
        options.width = windowWidth;
        options.height = windowHeight;
        desktop = std::make_unique<DesktopShell>(*engine, *renderer, options);
        std::string error;
        ASSERT_TRUE(desktop->open(&error)) << error;
    }
    void TearDown() override {
        desktop.reset();
        ::unsetenv("SDL_VIDEODRIVER");
        EngineFixture::TearDown();
    }
    void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        desktop->handle(e);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(desktop->step());
    }
    std::unique_ptr<DesktopShell> desktop;
    Camera* camera = nullptr;
    int windowWidth = 540, windowHeight = 960;
};

// The app's landscape window: a phone-shaped column in a wider window.
class DesktopIdleLandscape : public DesktopIdle {
protected:
    DesktopIdleLandscape() {
        windowWidth = screenWidth = 1280;
        windowHeight = screenHeight = 800;
        maxViewAspect = kPhoneViewAspect;
    }
};

}  // namespace

TEST_F(DesktopIdle, OnlyChangedOrLostFramesArePresentedAndAStillWindowIsIdle) {
    frames(5);
    EXPECT_EQ(desktop->framesPresented(), 1) << "the first frame, then nothing new";
    EXPECT_TRUE(desktop->idle());
    EXPECT_GT(desktop->idleWait(), 0.0);
    EXPECT_LE(desktop->idleWait(), 0.1) << "frame hooks that count time still see it pass";

    redraw::mark();  // something on screen changed
    frames(1);
    EXPECT_EQ(desktop->framesPresented(), 2);
    EXPECT_FALSE(desktop->idle());

    for (Uint8 lost : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_RESTORED}) {
        int before = desktop->framesPresented();
        windowEvent(lost);
        frames(1);
        EXPECT_EQ(desktop->framesPresented(), before + 1) << "window event " << int(lost);
    }
    SDL_Event reset{};
    reset.type = SDL_RENDER_DEVICE_RESET;
    desktop->handle(reset);
    frames(3);
    EXPECT_EQ(desktop->framesPresented(), 6) << "a lost context gets the frame once more";
    EXPECT_TRUE(desktop->idle());
}

TEST_F(DesktopIdle, InputKeepsTheWindowAwakeAndADueRoutineShortensTheSleep) {
    frames(3);
    ASSERT_TRUE(desktop->idle());
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_TAB;
    desktop->handle(key);
    frames(1);
    EXPECT_FALSE(desktop->idle());

    engine->routines().wait(camera, 0.05f, [] {});
    frames(1);
    EXPECT_LE(desktop->idleWait(), 0.05 + 1e-6) << "the host wakes for the routine, not at the slow tick";
}

TEST_F(DesktopIdleLandscape, AStillLandscapeWindowIsIdleToo) {
    frames(5);
    EXPECT_EQ(desktop->framesPresented(), 1) << "the column's narrower view is no change of size";
    EXPECT_TRUE(desktop->idle());
}

}  // namespace gz::test
