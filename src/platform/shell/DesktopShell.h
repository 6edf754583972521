#pragma once
// The desktop shell: the engine in an SDL2 window. The window's drawable size is the engine's screen
// size (in pixels, so high-DPI screens render at their full resolution); the mouse is the primary
// pointer, touch-screen fingers are touches, the mouse wheel and a trackpad pinch are pinch steps
// (see Input.h), losing the focus cancels the touches, Escape is the back key, closing the window quits, and
// files dropped on the window are handed on (by default to the camera and gallery plugin).
// Time runs on the wall clock. The loop around step() is the host's (DesktopShellHost.cpp): on the
// desktop it paces frames to the target frame rate by sleeping, and once nothing changes it sleeps
// until the next event or due routine; in the browser, the page's frame callback drives it. Either
// way a frame reaches the window only when the renderer drew a new one, or the window was exposed,
// resized or lost its rendering context.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/shell/FrameUpload.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace gz {

class Engine;
class Renderer;

struct DesktopOptions {
    int width = 540, height = 960;  // window size in window units (points on high-DPI screens)
    std::string title = "Gramzel";
    int frames = -1;  // stop after this many frames; -1 = run until closed
};

class DesktopShell {
public:
    DesktopShell(Engine& engine, Renderer& renderer, DesktopOptions options);
    ~DesktopShell();
    DesktopShell(const DesktopShell&) = delete;
    DesktopShell& operator=(const DesktopShell&) = delete;

    // Creates the window; false with a reason when there is no display or SDL fails.
    bool open(std::string* error);
    // The main loop until the window is closed, quit is requested or the frame count is reached.
    // onQuit runs once on the way out. Returns the process exit code.
    int run();

    // The host calls the frames after run() has returned (the browser's page does): the shell, the
    // engine and the renderer must then stay alive.
    bool framesGoOn() const { return framesGoOn_; }

    // One frame: the window's events, the engine's frame and the present. False once the loop is to
    // end (window closed, quit requested, frame count reached).
    bool step();

    // The host has a display (DISPLAY or WAYLAND_DISPLAY on the desktop, or a driver named in
    // SDL_VIDEODRIVER) and SDL's video subsystem starts on it, and stays started for the next
    // open(); `why` says what failed otherwise. A driver that draws nowhere (offscreen, dummy) counts
    // only when SDL_VIDEODRIVER names it; an X server still coming up is waited for briefly.
    static bool displayAvailable(std::string* why = nullptr);
    static bool hostHasDisplay();

    // Frames handed to the window so far (a reused frame is not handed again).
    int framesPresented() const { return framesPresented_; }
    // Nothing arrived and nothing was drawn for the last frames: the host may sleep until an event
    // comes, up to idleWait() seconds (the next routine, or a slow tick for the frame hooks' timers).
    bool idle() const { return quietFrames_ >= kQuietFramesBeforeIdle; }
    double idleWait() const;
    // Blocks until an event arrives or `seconds` pass; the event is kept for the next step().
    void waitForEvent(double seconds);

    // Receives each file dropped on the window; by default the plugin's pushDroppedFile.
    std::function<void(const std::string&)> onFileDropped;

    InputBuilder& input() { return input_; }
    Engine& engine() { return engine_; }
    // Texture uploads so far, and the pixels they carried (a frame that changed nothing uploads none).
    uint64_t uploads() const { return uploads_; }
    uint64_t uploadedPixels() const { return uploadedPixels_; }
    int framesRun() const { return framesRun_; }
    // One SDL event into the input of the next frame (the loop feeds every event through here).
    void handle(const SDL_Event& e);

private:
    void handleKey(const SDL_Event& e, bool down);
    void handleFinger(const SDL_Event& e);
    void handleWheel(const SDL_Event& e);
    void handleMultiGesture(const SDL_Event& e);
    void cancelTouches();
    Vec2 pointerPosition() const;
    // Window coordinates (top-left origin, window units) to screen pixels from the bottom-left.
    Vec2 windowToScreen(int x, int y) const;
    void syncScreenSize();
    void present();
    bool quitRequested() const;
    double frameInterval() const;
    void close();
    static constexpr int kQuietFramesBeforeIdle = 2;

    Engine& engine_;
    Renderer& renderer_;
    DesktopOptions options_;
    InputBuilder input_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0;
    bool videoStarted_ = false;
    // SDL's video started by displayAvailable(), handed to the next window opened.
    static bool videoHeld_;
    bool closeRequested_ = false;
    int framesRun_ = 0;
    double lastFrameSeconds_ = -1;  // steady clock time of the last frame, -1 before the first
    bool framesGoOn_ = false;
    // Presenting: what the window shows and whether it must be shown again whatever the renderer did.
    uint64_t presentedDrawn_ = ~uint64_t{0};  // the renderer's frames drawn at the last present
    bool presentDue_ = true;
    int framesPresented_ = 0;
    bool eventsArrived_ = false;  // since the last frame
    int quietFrames_ = 0;
    // SDL finger ids are device-wide 64-bit values; the engine gets small ids, the lowest free one.
    std::map<int64_t, int> fingerIds_;
    FrameUpload upload_;
    uint64_t uploads_ = 0, uploadedPixels_ = 0;
};

}  // namespace gz
