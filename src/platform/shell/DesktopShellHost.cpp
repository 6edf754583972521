#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/scene/Engine.h"
#include "platform/shell/DesktopShell.h"

namespace gz {
namespace {

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

// A driver named in SDL_VIDEODRIVER (a framebuffer, an offscreen one) is a display the user chose.
bool DesktopShell::hostHasDisplay() {
    return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY") || envSet("SDL_VIDEODRIVER");
}

int DesktopShell::run() {
    using Clock = std::chrono::steady_clock;
    if (!window_) return 1;
    closeRequested_ = false;
    framesRun_ = 0;
    lastFrameSeconds_ = -1;
    Clock::time_point due = Clock::now();
    while (step()) {
        if (idle()) {
            waitForEvent(idleWait());
            due = Clock::now();
            continue;
        }
        // The rate is read every frame because a scene may change it. A late frame moves the schedule
        // on rather than being made up by a burst of frames.
        due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameInterval()));
        Clock::time_point now = Clock::now();
        if (due < now) due = now;
        std::this_thread::sleep_until(due);
    }
    // Closing the window, a quit from the app and the end of a counted run all end the app.
    engine_.quit();
    return 0;
}

}  // namespace gz
