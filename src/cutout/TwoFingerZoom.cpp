/*
 * Scales and moves its node by a two-finger gesture, between the pose held at start and maxZoom
 * times that scale.
 */
#include "cutout/TwoFingerZoom.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace gz {

void TwoFingerZoom::describe(TypeInfo<TwoFingerZoom>& t) { t.field("maxZoom", &TwoFingerZoom::maxZoom); }

void TwoFingerZoom::onStart() {
    startScale = transform().localScale();
    startPosition = transform().position();
}

float TwoFingerZoom::zoom() const { return startScale.x != 0 ? transform().localScale().x / startScale.x : 1; }

void TwoFingerZoom::onFrame() {
    // Updated before the early return, so the finger tracking sees every frame's touches.
    const std::optional<TwoFingerStep> step = fingers.update(engine().input().touches);
    Viewpoint* view = engine().mainView();
    if (!step || !view || startScale.x == 0) return;
    const float was = zoom();
    const float now = std::clamp(was * step->ratio, 1.0f, std::max(maxZoom, 1.0f));
    // Back at the smallest zoom the exact start pose is restored, which also discards any panning.
    if (now <= 1) {
        transform().setLocalScale(startScale);
        transform().setPosition(startPosition);
        return;
    }
    // Taken after clamping, so position follows the scale really applied: from 2 with a step of 2
    // and maxZoom 3, it is 1.5.
    const float ratio = now / was;
    const Vec2 before = view->screenToWorld(step->previousCenter).xy();
    const Vec2 after = view->screenToWorld(step->center).xy();
    const Vec3 p = transform().position();
    const Vec2 moved = after + (Vec2{p.x, p.y} - before) * ratio;
    transform().setLocalScale({startScale.x * now, startScale.y * now, startScale.z});
    transform().setPosition({moved.x, moved.y, p.z});
}

}  // namespace gz
