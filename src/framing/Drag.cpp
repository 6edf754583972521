#include "framing/Drag.h"

#include <algorithm>
#include <cmath>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"
#include "toolkit/VelSlider.h"

namespace gz {

void Drag::describe(TypeInfo<Drag>& t) {
    t.field("scale", &Drag::scale)
        .field("afterScale", &Drag::afterScale)
        .field("screenPoint", &Drag::screenPoint)
        .field("offset", &Drag::offset)
        .field("inScale", &Drag::inScale)
        .field("firstTouchPos", &Drag::firstTouchPos)
        .field("currentDist", &Drag::currentDist)
        .field("oldDist", &Drag::oldDist)
        .field("deltaDist", &Drag::deltaDist)
        .field("sliderUse", &Drag::sliderUse)
        .field("startScale", &Drag::startScale)
        .field("maxSizeMultiplier", &Drag::maxSizeMultiplier)
        .field("zoomSlider", &Drag::zoomSlider)
        .method("resetTouch", &Drag::resetTouch)
        .method("setScaleBySlider", &Drag::setScaleBySlider);
}

float Drag::distance(const Vec2& p1, const Vec2& p2) { return gz::distance(p1, p2); }

bool Drag::guarded() const {
    if (inScale) return true;
    for (const Touch& t : engine().input().touches)
        if (t.fingerId > 0) return true;
    return false;
}

Vec3 Drag::pointerWorld() const {
    Viewpoint* view = engine().mainView();
    if (!view) return {};
    // An orthographic view maps x and y alike at every depth; the anchored depth is kept as z.
    Vec3 w = view->screenToWorld(engine().input().pointer);
    return {w.x, w.y, screenPoint.z};
}

void Drag::anchor() {
    Viewpoint* view = engine().mainView();
    if (!view) return;
    const Vec3 position = transform().position();
    const Vec3 camera = view->transform().position();
    screenPoint = Vec3{view->worldToScreen(position), position.z - camera.z};
    const Vec3 pointer = pointerWorld();
    offset = Vec3{position.x - pointer.x, position.y - pointer.y, 0};
}

void Drag::onPressBegin() {
    if (guarded()) return;
    anchor();
}

void Drag::resetTouch() { anchor(); }

void Drag::onPressDrag() {
    if (guarded() || !engine().mainView()) return;
    const Vec3 p = pointerWorld() + offset;
    transform().setPosition({p.x, p.y, transform().position().z});
}

void Drag::onFrame() {
    if (!scale) return;
    // First what the last frame left, after the frame's own clamps ran on it; then this frame's zoom.
    syncSlider();
    touchPinch();
    wheelStep();
    arrowKeys();
}

void Drag::takeStartScale() {
    if (sliderUse) return;
    sliderUse = true;
    const Vec3 s = transform().localScale();
    startScale = {s.x, s.y};
}

void Drag::syncSlider() {
    if (!sliderUse || startScale.x == 0) return;
    // Zoomed out past the start (as far as the frame lets the photo go): that is the new left end.
    const Vec3 s = transform().localScale();
    if (s.x < startScale.x) startScale = {s.x, s.y};
    if (!zoomSlider || maxSizeMultiplier <= 0) return;
    const float k = std::max(transform().localScale().x / startScale.x, 1.0f);
    const float percent = std::min((k - 1) / maxSizeMultiplier, 1.0f);
    // The slider hands the value back through setScaleBySlider, which lands on this same scale
    // (or on the slider's right end, past which the slider cannot show the zoom).
    if (std::abs(zoomSlider->percent - percent) > 1e-4f) zoomSlider->setPercent(percent);
}

void Drag::touchPinch() {
    const std::vector<Touch>& touches = engine().input().touches;
    const bool wasPinching = inScale;
    const std::optional<TwoFingerStep> step = fingers.update(touches);
    inScale = fingers.down();
    for (const Touch& t : touches)
        if (t.fingerId == 0 && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) firstTouchPos = t.position;
    // The finger that stays continues the drag from where the pinch left the photo.
    if (wasPinching && !inScale && engine().input().pointerHeld) anchor();
    if (step) pinchAbout(*step);
}

void Drag::pinchAbout(const TwoFingerStep& step) {
    Viewpoint* view = engine().mainView();
    if (!view || step.ratio <= 0) return;
    const Vec3 s = transform().localScale();
    takeStartScale();
    const Vec2 before = view->screenToWorld(step.previousCenter).xy();
    const Vec2 now = view->screenToWorld(step.center).xy();
    const Vec3 p = transform().position();
    const Vec2 moved = now + (Vec2{p.x, p.y} - before) * step.ratio;
    transform().setLocalScale({s.x * step.ratio, s.y * step.ratio, s.z});
    transform().setPosition({moved.x, moved.y, p.z});
    // The slider's value delivers setScaleBySlider, which gives back this very scale inside its range
    // and holds the pinch at the range's ends.
    if (zoomSlider && startScale.x != 0 && maxSizeMultiplier > 0)
        zoomSlider->setPercent((s.x * step.ratio / startScale.x - 1) / maxSizeMultiplier);
    afterScale.invoke();
}

void Drag::wheelStep() {
    const float step = engine().input().pinchStep;
    if (step == 0) return;
    growScale(step / 100);
    afterScale.invoke();
}

void Drag::arrowKeys() {
    const InputState& in = engine().input();
    if (in.keyHeld(Key::Up)) growScale(0.05f);
    if (in.keyHeld(Key::Down)) growScale(-0.05f);
}

void Drag::growScale(float fraction) {
    takeStartScale();
    const Vec3 s = transform().localScale();
    transform().setLocalScale({s.x + fraction * s.x, s.y + fraction * s.y, s.z});
}

void Drag::setScaleBySlider(float percent) {
    takeStartScale();
    const float k = 1 + maxSizeMultiplier * percent;
    transform().setLocalScale({startScale.x * k, startScale.y * k, transform().localScale().z});
}

}  // namespace gz
