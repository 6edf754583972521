#pragma once
// The engine: one scene, one main loop, one thread for all behaviour.
//
// Frame order (Engine::frame):
//  1. the shell hands in this frame's input; queued results of platform plugins are delivered
//     (`betweenFrames`), so plugin callbacks run on the main thread between frames;
//  2. a requested scene load happens (old nodes destroyed except kept ones, new ones created);
//  3. onStart for every active component that has not started (also those activated by an onStart);
//  4. pointer hooks (press, drag, end, enter, exit) to box colliders;
//  5. onFrame of every component that is active, enabled and started when this phase begins, once
//     each, in the tree order of that moment: hooks that move, add or destroy nodes change the
//     next frame's list, not this one's (destroyed or deactivated ones are skipped at their turn);
//  6. timed routines that are due;
//  7. rendering of the main camera, then onAfterRender of the components on the camera's node;
//  8. destroyed nodes, components and resources are reclaimed.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/scene/Routines.h"
#include "platform/scene/Scene.h"

namespace gz {

class SceneManager;
class PointerDispatch;

// A camera as the engine sees it: the renderer draws the main one, input converts through it.
class Viewpoint : public Component {
public:
    bool isMain = true;
    virtual Vec3 screenToWorld(const Vec2& screenPx) const = 0;
    virtual Vec2 worldToScreen(const Vec3& world) const = 0;
    void onActivate() override;
    void onDeactivate() override;
};

// The rendering half of a frame, provided by the render module (none in pure logic tests).
class RenderStage {
public:
    virtual ~RenderStage() = default;
    virtual void renderFrame(Engine& engine) = 0;
};

struct EngineOptions {
    int screenWidth = 540;
    int screenHeight = 960;
    // Seconds per frame; 0 = measured wall-clock time (the window).
    double fixedDeltaTime = 1.0 / 60.0;
    // Where scene files are found, in order.
    std::vector<std::string> sceneDirs;
    // The widest the view may be, width / height: a wider screen (a landscape window) shows the view
    // as a centred column of this shape, the camera's background filling the sides. 0: the view is
    // the whole screen.
    float maxViewAspect = 0;
};

// The app's scenes are laid out for phones held upright.
inline constexpr float kPhoneViewAspect = 9.0f / 16.0f;

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current();

    Scene& scene() { return *scene_; }
    SceneManager& scenes() { return *scenes_; }
    Routines& routines() { return routines_; }
    PointerDispatch& pointer() { return *pointer_; }
    const InputState& input() const { return input_; }

    // Time: seconds since start, seconds of this frame, frames run.
    double time() const { return time_; }
    float deltaTime() const { return deltaTime_; }
    uint64_t frameCount() const { return frameCount_; }
    void setFixedDeltaTime(double seconds) { options_.fixedDeltaTime = seconds; }
    double fixedDeltaTime() const { return options_.fixedDeltaTime; }
    // Frames per second the shell paces to (-1: the platform default).
    int targetFrameRate = -1;

    // The view's size in pixels: what scenes lay out to and what input positions are measured in.
    int screenWidth() const { return viewWidth_; }
    int screenHeight() const { return options_.screenHeight; }
    // The whole screen (the window), and where the view's column starts on it.
    int windowWidth() const { return options_.screenWidth; }
    int viewOffsetX() const { return (options_.screenWidth - viewWidth_) / 2; }
    void setScreenSize(int w, int h);
    // A scene laid out for a wider view than the app's column (0: the app's) widens the column to
    // this shape where the screen has the room, until the next scene loads.
    void setSceneViewAspect(float aspect);
    float sceneViewAspect() const { return sceneViewAspect_; }
    // Screen pixels per point (a CSS pixel on the page, a window unit on the desktop): 3 on a phone
    // that draws 1080 pixels across 360 points. Touch targets are sized in points.
    float pixelsPerPoint() const { return pixelsPerPoint_; }
    void setPixelsPerPoint(float ratio) { pixelsPerPoint_ = ratio > 0 ? ratio : 1; }

    // The first active main camera, or none.
    Viewpoint* mainView() const;
    void registerView(Viewpoint* v);
    void unregisterView(Viewpoint* v);

    RenderStage* renderStage = nullptr;
    // Work the shell runs between frames on the main thread (plugin results and the like).
    std::vector<std::function<void()>> betweenFrames;

    // A press and release at this view position (pixels from the view's bottom-left) over the next two
    // frames, exactly as a tap there would arrive: the keyboard presses a focused control this way.
    // Dropped if the pointer is held when it is due.
    void tapAt(const Vec2& viewPx);
    // The keyboard focus ring, in view pixels: drawn over the screen frame only (never into a
    // capture); none hides it.
    void setFocusRing(const std::optional<Rect>& viewPx);
    const std::optional<Rect>& focusRing() const { return focusRing_; }

    // Runs one frame with this input. `wallDelta` is used when the fixed step is 0.
    void frame(const InputState& input, double wallDelta = 0);
    // Asks the app to quit: onQuit runs for every component, the shell stops after this frame.
    void quit();
    bool quitRequested() const { return quitRequested_; }
    // A page cannot close its tab: it takes a quit back and the app goes on (onQuit has run).
    void cancelQuit() { quitRequested_ = false; }

    // Engine internals.
    void queueStart(Component* c);
    void runStarts();
    const std::vector<std::string>& sceneDirs() const { return options_.sceneDirs; }

private:
    void runFrames();
    void applyTap();
    void updateViewWidth();
    EngineOptions options_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<PointerDispatch> pointer_;
    Routines routines_;
    InputState input_;
    int viewWidth_ = 0;
    float sceneViewAspect_ = 0;
    int tapStage_ = 0;  // 1: the press is due, 2: the release
    Vec2 tapAt_;
    std::optional<Rect> focusRing_;
    double time_ = 0;
    float deltaTime_ = 0;
    uint64_t frameCount_ = 0;
    bool quitRequested_ = false;
    float pixelsPerPoint_ = 1;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Component>> frameHooks_;
    std::vector<Ref<Viewpoint>> views_;
    Engine* previous_ = nullptr;
};

}  // namespace gz
