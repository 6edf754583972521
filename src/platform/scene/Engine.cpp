#include "platform/scene/Engine.h"

#include <algorithm>
#include <cmath>

#include "platform/core/EngineAccess.h"
#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/input/PointerDispatch.h"
#include "platform/scene/SceneManager.h"

namespace gz {

namespace {
Engine* currentEngine = nullptr;
}

// Declared with Component; the engine a component runs in is the scene layer's to give.
Engine& Component::engine() const { return *Engine::current(); }

void Viewpoint::onActivate() { engine().registerView(this); }
void Viewpoint::onDeactivate() { engine().unregisterView(this); }

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      scene_(std::make_unique<Scene>(*this)),
      scenes_(std::make_unique<SceneManager>(*this)),
      pointer_(std::make_unique<PointerDispatch>(*this)) {
    previous_ = currentEngine;
    currentEngine = this;
    setScreenSize(options_.screenWidth, options_.screenHeight);
}

Engine::~Engine() {
    scene_->clear();
    if (currentEngine == this) currentEngine = previous_;
}

Engine* Engine::current() { return currentEngine; }

void Engine::setScreenSize(int w, int h) {
    if (std::max(1, w) == options_.screenWidth && std::max(1, h) == options_.screenHeight && viewWidth_ > 0) return;
    options_.screenWidth = std::max(1, w);
    options_.screenHeight = std::max(1, h);
    updateViewWidth();
}

void Engine::setSceneViewAspect(float aspect) {
    if (aspect == sceneViewAspect_) return;
    sceneViewAspect_ = aspect;
    updateViewWidth();
}

void Engine::updateViewWidth() {
    viewWidth_ = options_.screenWidth;
    const float aspect = std::max(options_.maxViewAspect, sceneViewAspect_);
    const float widest = aspect * static_cast<float>(options_.screenHeight);
    if (options_.maxViewAspect > 0 && static_cast<float>(viewWidth_) > widest)
        viewWidth_ = std::max(1, static_cast<int>(std::lround(widest)));
    redraw::mark();
}

// Input arrives in screen pixels; the scene measures from the view's left edge.
static void toView(InputState& in, float offsetX) {
    if (offsetX == 0) return;
    in.pointer.x -= offsetX;
    in.pinchCenter.x -= offsetX;
    for (auto& t : in.touches) t.position.x -= offsetX;
}

Viewpoint* Engine::mainView() const {
    for (auto& v : views_)
        if (v && v->isMain && v->isActiveAndEnabled()) return v.get();
    return nullptr;
}

void Engine::registerView(Viewpoint* v) {
    unregisterView(v);
    views_.emplace_back(v);
}

void Engine::unregisterView(Viewpoint* v) {
    std::erase_if(views_, [v](const Ref<Viewpoint>& r) { return !r || r.get() == v; });
}

void Engine::queueStart(Component* c) { startQueue_.emplace_back(c); }

void Engine::runStarts() {
    // An onStart may activate more components; they start in this same phase.
    while (!startQueue_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(startQueue_);
        for (auto& c : batch)
            if (c) EngineAccess::runStart(*c);
    }
}

static void collectFrameHooks(Node& n, std::vector<Ref<Component>>& out) {
    if (n.isDestroyed() || !n.activeInHierarchy()) return;
    for (auto& c : n.components())
        if (c->started() && c->isActiveAndEnabled()) out.emplace_back(c.get());
    for (auto& ch : n.children()) collectFrameHooks(*ch, out);
}

void Engine::runFrames() {
    // The list is taken before any hook runs: hooks may move, add or destroy nodes, and each
    // component that was active when the phase began gets its onFrame exactly once. Components added
    // or activated by a hook start next frame; those destroyed or deactivated by one are skipped.
    frameHooks_.clear();
    for (auto& root : scene_->roots()) collectFrameHooks(*root, frameHooks_);
    for (auto& c : frameHooks_)
        if (c && c->isActiveAndEnabled()) c->onFrame();
    frameHooks_.clear();
}

void Engine::frame(const InputState& input, double wallDelta) {
    Engine* saved = currentEngine;
    currentEngine = this;
    input_ = input;
    toView(input_, static_cast<float>(viewOffsetX()));
    applyTap();
    // Input handlers may write drawing fields directly; a frame with input is drawn anew.
    if (input_.pointerDown || input_.pointerUp || input_.pointerHeld || input_.motion != Vec2{} ||
        !input_.touches.empty() || !input_.keysDown.empty() || !input_.text.empty())
        redraw::mark();
    double dt = options_.fixedDeltaTime > 0 ? options_.fixedDeltaTime : wallDelta;
    deltaTime_ = static_cast<float>(dt);
    if (frameCount_ > 0) time_ += dt;
    routines_.setNow(time_);

    // By index: a job may add another, which then runs in this same pass.
    for (size_t i = 0; i < betweenFrames.size(); ++i) betweenFrames[i]();
    // A scene's own view shape lasts until the next scene loads.
    if (scenes_->pendingLoad()) setSceneViewAspect(0);
    scenes_->applyPending();
    runStarts();
    pointer_->dispatch(input_);
    runFrames();
    routines_.run(time_);
    if (renderStage) renderStage->renderFrame(*this);
    scene_->reclaimDestroyed();
    Resources::reclaimDestroyed();
    ++frameCount_;
    currentEngine = saved ? saved : this;
}

void Engine::tapAt(const Vec2& viewPx) {
    tapAt_ = viewPx;
    tapStage_ = 1;
}

void Engine::applyTap() {
    if (tapStage_ == 0) return;
    if (tapStage_ == 1 && (input_.pointerHeld || input_.pointerUp)) {
        tapStage_ = 0;
        return;
    }
    input_.pointer = tapAt_;
    input_.pointerPresent = true;
    input_.pointerDown = tapStage_ == 1;
    input_.pointerHeld = tapStage_ == 1;
    input_.pointerUp = tapStage_ == 2;
    tapStage_ = tapStage_ == 1 ? 2 : 0;
}

void Engine::setFocusRing(const std::optional<Rect>& viewPx) {
    if (focusRing_ == viewPx) return;
    focusRing_ = viewPx;
    redraw::mark();
}

void Engine::quit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    std::vector<Ref<Component>> all;
    scene_->forEachNode([&](Node& n) {
        for (auto& c : n.components())
            if (!c->isDestroyed()) all.emplace_back(c.get());
    });
    for (auto& c : all)
        if (c) c->onQuit();
}

}  // namespace gz
