#include "workspace/ScaleRotateGesture.h"

#include "platform/scene/Engine.h"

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
    float delta = oldDist - curDist;
    const Vec2 b = shrinkBounds();
    if (delta > 0 && (b.y < shrinkLimit() || b.x < shrinkLimit())) delta = 0;
    Transform& t = targetObject->transform;
    t.setLocalScale(scaleStep(t.localScale(), delta));
    oldDist = curDist;

    const float a = degreeBetweenPoints(c, q);
    totalRot += a - oldRotate;
    oldRotate = a;
    t.setAngleZ(totalRot);
    reattachHandles();
}

void ScaleRotateGesture::onFrame() {
    if (rotateScale) dragStep();
    placeHandle();
}

}  // namespace gz
