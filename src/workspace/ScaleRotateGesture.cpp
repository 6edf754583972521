/*
 * Turns pointer and touch input into scale, rotation and position changes on the target node. A
 * press on the handle records a starting angle and distance, and each frame then applies the
 * difference from the previous frame, so both drag kinds build on the same totalRot. Derived
 * classes supply limits, step size and handle placement through the virtual methods.
 */
#include "workspace/ScaleRotateGesture.h"

#include <cmath>

#include "platform/input/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "workspace/WorkspaceItem.h"

namespace gz {

float ScaleRotateGesture::degreeBetweenPoints(const Vec2& p1, const Vec2& p2) {
    return gz::degreeBetweenPoints(p1, p2);
}

float ScaleRotateGesture::distance(const Vec2& p1, const Vec2& p2) { return gz::distance(p1, p2); }

bool ScaleRotateGesture::pointerWorld(Vec2& out) const {
    Viewpoint* view = engine().mainView();
    if (!view) return false;
    out = view->screenToWorld(engine().input().pointer).xy();
    return true;
}

Vec2 ScaleRotateGesture::centre() const { return targetObject ? targetObject->transform.localPosition().xy() : Vec2{}; }

void ScaleRotateGesture::rotateScaleButtonMouseDown() {
    Vec2 q;
    if (!targetObject || !pointerWorld(q)) return;
    // Set only once a target and a pointer position exist, so a drag never starts from stale
    // angles or distances.
    rotateScale = true;
    const Vec2 c = centre();
    oldRotate = degreeBetweenPoints(c, q);
    curDist = oldDist = distance(c, q);
}

void ScaleRotateGesture::dragStep() {
    Vec2 q;
    if (!targetObject || !pointerWorld(q)) return;
    const Vec2 c = centre();
    curDist = distance(c, q);
    // Positive when the pointer moves inward. scaleStep subtracts it, so moving from 2.0 to 2.3
    // gives -0.3 and the item grows.
    float delta = oldDist - curDist;
    const Vec2 b = shrinkBounds();
    if (delta > 0 && (b.y < shrinkLimit() || b.x < shrinkLimit())) delta = 0;
    Transform& t = targetObject->transform;
    t.setLocalScale(scaleStep(t.localScale(), delta));
    // Updated even when the limit cancelled the step, so blocked movement is not saved up and
    // applied later.
    oldDist = curDist;

    const float a = degreeBetweenPoints(c, q);
    totalRot += a - oldRotate;
    oldRotate = a;
    t.setAngleZ(totalRot);
    reattachHandles();
}

bool ScaleRotateGesture::fingersOnSelectedItem() const {
    Viewpoint* view = engine().mainView();
    if (!targetObject || !view) return false;
    const WorkspaceItem* item = targetObject->get<WorkspaceItem>();
    const BoxCollider* box = targetObject->get<BoxCollider>();
    if (!item || !item->isSelected() || !box) return false;
    for (const Vec2& p : {fingers.first(), fingers.second(), (fingers.first() + fingers.second()) * 0.5f})
        if (box->containsWorld(view->screenToWorld(p).xy())) return true;
    return false;
}

void ScaleRotateGesture::twoFingerStep() {
    const bool wasDown = fingers.down();
    const std::optional<TwoFingerStep> step = fingers.update(engine().input().touches);
    if (!fingers.down()) {
        pinching = false;
        return;
    }
    // Decided once, when the fingers land. Fingers that slide onto the item later do not grab it,
    // and fingers that slide off keep it.
    if (!wasDown) pinching = fingersOnSelectedItem();
    Viewpoint* view = engine().mainView();
    if (!pinching || !step || !targetObject || !view) return;

    float ratio = step->ratio;
    const Vec2 b = shrinkBounds();
    // Only shrinking is blocked, so an item already under the limit can still grow.
    if (ratio < 1 && (b.y < shrinkLimit() || b.x < shrinkLimit())) ratio = 1;
    Transform& t = targetObject->transform;
    const Vec3 s = t.localScale();
    t.setLocalScale({s.x * ratio, s.y * ratio, s.z});
    totalRot += step->turnDegrees;
    t.setAngleZ(totalRot);

    // The item's point under the fingers' midpoint stays under it: turned and scaled about it.
    const Vec2 before = view->screenToWorld(step->previousCenter).xy();
    const Vec2 now = view->screenToWorld(step->center).xy();
    const Vec3 p = t.localPosition();
    const float a = step->turnDegrees / 57.29578f, c = std::cos(a), sn = std::sin(a);
    // With the item at (3, 1), both midpoints at (1, 1), ratio 2 and no turn, d is (4, 0) and the
    // item moves to (5, 1).
    const Vec2 d = (Vec2{p.x, p.y} - before) * ratio;
    t.setLocalPosition({now.x + d.x * c - d.y * sn, now.y + d.x * sn + d.y * c, p.z});
    reattachHandles();
}

void ScaleRotateGesture::onFrame() {
    if (rotateScale) dragStep();
    twoFingerStep();
    // Runs last and on every frame, so the handle follows this frame's changes and also size
    // changes made without a drag.
    placeHandle();
}

}  // namespace gz
