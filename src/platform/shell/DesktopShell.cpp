#include "platform/shell/DesktopShell.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/services/Services.h"

namespace gz {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultFrameRate = 60;
// A stall (the window being dragged, the machine sleeping) would otherwise reach the scene as one
// giant step that throws animations and drags across the screen.
constexpr double kMaxFrameDelta = 1.0 / 3.0;
// An idle window still wakes this often: frame hooks that count time (a toast's life, a pending
// file chooser) see it pass, at a cost too small to measure.
constexpr double kIdleTick = 0.1;

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// SDL's Wayland driver needs the compositor's socket, which lives in XDG_RUNTIME_DIR unless
// WAYLAND_DISPLAY is a full path.
bool waylandReachable() {
    if (!envSet("WAYLAND_DISPLAY")) return false;
    if (std::getenv("WAYLAND_DISPLAY")[0] == '/') return true;
    if (!envSet("XDG_RUNTIME_DIR")) return false;
    std::error_code ec;
    return std::filesystem::is_directory(std::getenv("XDG_RUNTIME_DIR"), ec);
}

// Left to itself SDL may try a Wayland compositor that cannot be reached (no or a stale
// XDG_RUNTIME_DIR) before the X server that is there; an explicit choice (SDL_VIDEODRIVER, or a hint
// set earlier) is kept.
bool chooseVideoDriver() {
    // Set by an earlier start of this process (the display check before the window opens).
    static bool x11ByUs = false;
    const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (chosen && *chosen && !(x11ByUs && std::string(chosen) == "x11")) return false;
    if (!envSet("DISPLAY") || waylandReachable()) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    x11ByUs = true;
    return true;
}

// Drivers that start without any display: SDL falls back to them when no real one answers, and a
// window on them is drawn nowhere. They count only when the user names them.
bool showsNothing(const char* driver) {
    const std::string d = driver ? driver : "";
    return d == "offscreen" || d == "dummy";
}

// An X server starting beside the app (a session's autostart, a virtual display just launched)
// may refuse the first connections; it is asked again for this long before the app gives up.
constexpr auto kDisplayPatience = std::chrono::seconds(2);
constexpr auto kDisplayRetry = std::chrono::milliseconds(100);

// Starts SDL's video on a display that shows the window: X11 when only it can be reached, else
// SDL's own choice, never silently a driver that draws nowhere.
bool startVideo(std::string* why) {
    const bool x11Chosen = chooseVideoDriver();
    if (x11Chosen) {
        const Clock::time_point giveUp = Clock::now() + kDisplayPatience;
        int refusals = 0;
        while (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            ++refusals;
            if (Clock::now() >= giveUp) {
                const std::string xError = SDL_GetError();
                SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
                if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
                    if (!showsNothing(SDL_GetCurrentVideoDriver())) return true;
                    SDL_QuitSubSystem(SDL_INIT_VIDEO);
                }
                if (why)
                    *why = std::string("cannot reach the X display ") + std::getenv("DISPLAY") + " (" + xError +
                           ") and no other display answers";
                return false;
            }
            std::this_thread::sleep_for(kDisplayRetry);
        }
        if (refusals > 0)
            Log::tagged("window", std::string("the X display ") + std::getenv("DISPLAY") + " answered after " +
                                      std::to_string(refusals) + " refusals");
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why) *why = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    if (showsNothing(SDL_GetCurrentVideoDriver()) && !envSet("SDL_VIDEODRIVER")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (why) *why = "no display answers (SDL found only a driver that draws nowhere)";
        return false;
    }
    return true;
}

std::optional<Key> mapKey(SDL_Keycode code) {
    switch (code) {
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_LEFTBRACKET:
            return Key::BracketLeft;
        case SDLK_RIGHTBRACKET:
            return Key::BracketRight;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Back;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Key::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return Key::Control;
        case SDLK_d:
            return Key::D;
        case SDLK_PLUS:
        case SDLK_EQUALS:  // the plus key unshifted on most layouts
        case SDLK_KP_PLUS:
            return Key::Plus;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return Key::Minus;
        default:
            return std::nullopt;
    }
}

constexpr Key kAllKeys[] = {Key::Left, Key::Right,     Key::Up,  Key::Down, Key::Back,  Key::Enter,       Key::Backspace,
                            Key::Delete, Key::Tab, Key::Home, Key::End, Key::Space, Key::BracketLeft, Key::BracketRight,
                            Key::Shift, Key::Control, Key::D, Key::Plus, Key::Minus, Key::Undo, Key::Redo};

}  // namespace

DesktopShell::DesktopShell(Engine& engine, Renderer& renderer, DesktopOptions options)
    : engine_(engine), renderer_(renderer), options_(std::move(options)) {
    if (options_.width <= 0) options_.width = DesktopOptions{}.width;
    if (options_.height <= 0) options_.height = DesktopOptions{}.height;
    onFileDropped = [](const std::string& path) {
        auto& plugin = Services::current().plugin;
        if (plugin) plugin->pushDroppedFile(path);
    };
}

bool DesktopShell::videoHeld_ = false;

DesktopShell::~DesktopShell() { close(); }

bool DesktopShell::displayAvailable(std::string* why) {
    if (!hostHasDisplay()) {
        if (why) *why = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    if (!startVideo(why)) return false;
    // Kept for the window: closing the check's connection may be the X server's last one, and a
    // server that resets then refuses the window's connection for a moment.
    videoHeld_ = true;
    return true;
}

bool DesktopShell::open(std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        close();
        return false;
    };
    if (window_) return true;
    if (!hostHasDisplay()) return fail("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");

    // Touches come in as fingers; mouse-made fingers would count every click twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A desktop compositor keeps running under our window (SDL turns it off by default).
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    std::string why;
    if (!videoHeld_ && !startVideo(&why)) return fail(why);
    videoHeld_ = false;
    videoStarted_ = true;

    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                               options_.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return fail(std::string("cannot open the window: ") + SDL_GetError());
    // No vsync: the loop paces itself, and vsync on top of that would halve the rate on a slow frame.
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) return fail(std::string("cannot create a renderer for the window: ") + SDL_GetError());

    Log::tagged("window", std::to_string(options_.width) + "x" + std::to_string(options_.height) + " open on " +
                              SDL_GetCurrentVideoDriver());
    SDL_StartTextInput();
    engine_.setFixedDeltaTime(0);
    syncScreenSize();
    return true;
}

void DesktopShell::close() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
    }
    texture_ = nullptr;
    sdlRenderer_ = nullptr;
    window_ = nullptr;
    textureWidth_ = textureHeight_ = 0;
    presentDue_ = true;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

void DesktopShell::syncScreenSize() {
    int dw = 0, dh = 0, ww = 0, wh = 0;
    if (SDL_GetRendererOutputSize(sdlRenderer_, &dw, &dh) != 0) return;
    SDL_GetWindowSize(window_, &ww, &wh);
    // A minimised window reports nothing useful; keep the last real size.
    if (dw <= 0 || dh <= 0 || ww <= 0 || wh <= 0) return;
    drawableWidth_ = dw;
    drawableHeight_ = dh;
    windowWidth_ = ww;
    windowHeight_ = wh;
    if (dw != engine_.windowWidth() || dh != engine_.screenHeight()) engine_.setScreenSize(dw, dh);
    engine_.setPixelsPerPoint(static_cast<float>(dw) / static_cast<float>(ww));
}

Vec2 DesktopShell::windowToScreen(int x, int y) const {
    float sx = static_cast<float>(drawableWidth_) / static_cast<float>(std::max(1, windowWidth_));
    float sy = static_cast<float>(drawableHeight_) / static_cast<float>(std::max(1, windowHeight_));
    // The centre of the pixel the pointer is over, so both screen edges are treated alike.
    float px = (static_cast<float>(x) + 0.5f) * sx;
    float py = static_cast<float>(drawableHeight_) - (static_cast<float>(y) + 0.5f) * sy;
    return {px, py};
}

bool DesktopShell::quitRequested() const {
    if (engine_.quitRequested()) return true;
    auto& app = Services::current().app;
    return app && app->quitRequested();
}

double DesktopShell::frameInterval() const {
    int fps = engine_.targetFrameRate;
    if (fps <= 0) {
        auto& app = Services::current().app;
        fps = app ? app->targetFrameRate() : -1;
    }
    if (fps <= 0) fps = kDefaultFrameRate;
    return 1.0 / fps;
}

void DesktopShell::handleKey(const SDL_Event& e, bool down) {
    std::optional<Key> k = mapKey(e.key.keysym.sym);
    const Uint16 mod = e.key.keysym.mod;
    if ((mod & KMOD_CTRL) && e.key.keysym.sym == SDLK_z) k = (mod & KMOD_SHIFT) ? Key::Redo : Key::Undo;
    if ((mod & KMOD_CTRL) && e.key.keysym.sym == SDLK_y) k = Key::Redo;
    if (!k) return;
    if (!down) {
        input_.keyRelease(*k);
        return;
    }
    if (e.key.repeat) {
        // Held editing and arrow keys repeat as fresh presses; a held back key must not leave
        // screen after screen.
        if (*k == Key::Back) return;
        input_.keyRelease(*k);
    }
    input_.keyPress(*k);
}

// A trackpad's fingers are positions on the pad, not on the screen: they reach the scene only as
// the pinch step of its multigesture, never as touches.
static bool onScreenTouchDevice(SDL_TouchID id) {
    if (id == SDL_MOUSE_TOUCHID) return false;
    return SDL_GetTouchDeviceType(id) != SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE &&
           SDL_GetTouchDeviceType(id) != SDL_TOUCH_DEVICE_INDIRECT_RELATIVE;
}

Vec2 DesktopShell::pointerPosition() const {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return windowToScreen(x, y);
}

void DesktopShell::cancelTouches() {
    for (auto& [sdlId, id] : fingerIds_) input_.touchCancel(id);
    fingerIds_.clear();
}

void DesktopShell::handleWheel(const SDL_Event& e) {
    if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
    float notches = e.wheel.preciseY;
    if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    if (notches == 0) return;
    input_.pinch(notches * kPinchPixelsPerWheelNotch, pointerPosition());
}

void DesktopShell::handleMultiGesture(const SDL_Event& e) {
    if (onScreenTouchDevice(e.mgesture.touchId)) return;
    // dDist is relative to the pad's diagonal; the screen's diagonal makes it a finger distance.
    float diagonal = std::hypot(static_cast<float>(drawableWidth_), static_cast<float>(drawableHeight_));
    input_.pinch(e.mgesture.dDist * diagonal, pointerPosition());
}

void DesktopShell::handleFinger(const SDL_Event& e) {
    if (!onScreenTouchDevice(e.tfinger.touchId)) return;
    Vec2 p{e.tfinger.x * static_cast<float>(drawableWidth_),
           (1.0f - e.tfinger.y) * static_cast<float>(drawableHeight_)};
    int64_t sdlId = e.tfinger.fingerId;
    auto found = fingerIds_.find(sdlId);
    if (e.type == SDL_FINGERDOWN) {
        if (found != fingerIds_.end()) return;
        int id = 0;
        while (std::any_of(fingerIds_.begin(), fingerIds_.end(), [&](const auto& f) { return f.second == id; })) ++id;
        fingerIds_[sdlId] = id;
        input_.touchBegin(id, p);
        return;
    }
    if (found == fingerIds_.end()) return;
    if (e.type == SDL_FINGERMOTION) {
        input_.touchMove(found->second, p);
        return;
    }
    input_.touchEnd(found->second, p);
    fingerIds_.erase(found);
}

void DesktopShell::handle(const SDL_Event& e) {
    eventsArrived_ = true;
    switch (e.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            // The texture went with the lost context; the next present makes a new one.
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = nullptr;
            textureWidth_ = textureHeight_ = 0;
            presentDue_ = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
            presentDue_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) syncScreenSize();
            // What the window showed may be gone: it gets the last frame again.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
                presentDue_ = true;
            // Keys released while another window had the focus never reach us.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                for (Key k : kAllKeys) input_.keyRelease(k);
                cancelTouches();
            }
            break;
        case SDL_MOUSEWHEEL:
            handleWheel(e);
            break;
        case SDL_MULTIGESTURE:
            handleMultiGesture(e);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            input_.pointerMove(windowToScreen(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                input_.pointerPress(windowToScreen(e.button.x, e.button.y));
            else
                input_.pointerRelease(windowToScreen(e.button.x, e.button.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            handleFinger(e);
            break;
        case SDL_KEYDOWN:
            handleKey(e, true);
            break;
        case SDL_KEYUP:
            handleKey(e, false);
            break;
        case SDL_TEXTINPUT:
            input_.typeText(e.text.text);
            break;
        case SDL_DROPFILE:
            if (e.drop.file) {
                std::string path = e.drop.file;
                SDL_free(e.drop.file);
                if (onFileDropped) onFileDropped(path);
            }
            break;
        default:
            break;
    }
}

void DesktopShell::present() {
    const bool drawn = renderer_.framesDrawn() != presentedDrawn_;
#ifdef __EMSCRIPTEN__
    // The canvas keeps what it shows: a page that draws nothing new costs nothing.
    if (!drawn && texture_ && textureWidth_ == renderer_.frameWidth() && textureHeight_ == renderer_.frameHeight())
        return;
#endif
    SDL_SetRenderDrawColor(sdlRenderer_, 0, 0, 0, 255);
    SDL_RenderClear(sdlRenderer_);
    int fw = renderer_.frameWidth(), fh = renderer_.frameHeight();
    if (renderer_.hasFrame() && fw > 0 && fh > 0) {
        bool textureMade = false;
        if (!texture_ || textureWidth_ != fw || textureHeight_ != fh) {
            textureMade = true;
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fw, fh);
            textureWidth_ = texture_ ? fw : 0;
            textureHeight_ = texture_ ? fh : 0;
            // The frame is opaque; blending a premultiplied frame as straight alpha would darken edges.
            if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        }
        // The frame is the size of the drawable except for the frame after a resize, which is stretched.
        // Only the part that changed since the last upload goes to the texture.
        if (texture_ && textureMade) upload_.reset();
        const bool compare = texture_ && (drawn || textureMade);
        const PixelRect dirty = compare ? upload_.changed(renderer_.frame().data(), fw, fh) : PixelRect{};
        const SDL_Rect area{dirty.x, dirty.y, dirty.width, dirty.height};
        const uint32_t* from = renderer_.frame().data() + static_cast<size_t>(dirty.y) * fw + dirty.x;
        if (!dirty.empty() && SDL_UpdateTexture(texture_, &area, from, fw * 4) == 0) {
            ++uploads_;
            uploadedPixels_ += static_cast<uint64_t>(dirty.width) * static_cast<uint64_t>(dirty.height);
        }
        if (texture_) SDL_RenderCopy(sdlRenderer_, texture_, nullptr, nullptr);
    }
    SDL_RenderPresent(sdlRenderer_);
    presentedDrawn_ = renderer_.framesDrawn();
    presentDue_ = false;
    ++framesPresented_;
}

double DesktopShell::idleWait() const {
    double untilRoutine = engine_.routines().nextDue() - engine_.time();
    return std::clamp(untilRoutine, 0.0, kIdleTick);
}

void DesktopShell::waitForEvent(double seconds) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(seconds * 1000.0)))) handle(e);
}

bool DesktopShell::step() {
    syncScreenSize();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (closeRequested_) return false;
    if (options_.frames >= 0 && framesRun_ >= options_.frames) return false;

    double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    double delta = lastFrameSeconds_ < 0 ? frameInterval() : std::min(now - lastFrameSeconds_, kMaxFrameDelta);
    lastFrameSeconds_ = now;
    engine_.frame(input_.next(), delta);
    // Uploading and presenting a full frame costs more than drawing most: a reused frame stays as
    // the window shows it.
    const bool drawn = renderer_.framesDrawn() != presentedDrawn_;
    const bool quiet = !drawn && !presentDue_ && !eventsArrived_;
    if (drawn || presentDue_) present();
    quietFrames_ = quiet ? quietFrames_ + 1 : 0;
    eventsArrived_ = false;
    ++framesRun_;
    return !quitRequested();
}

}  // namespace gz
