/*
 * Turns a drag on the handle into small world-space steps that resize the frame and rescale
 * another node. onPressBegin has to come first, since it stores the depth and the starting point
 * from which onPressDrag measures.
 */
#include "cutout/ScaleCircle.h"

#include "cutout/CropPolygon.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace gz {

void ScaleCircle::describe(TypeInfo<ScaleCircle>& t) {
    t.field("cropPolygon", &ScaleCircle::cropPolygon).field("scaleObject", &ScaleCircle::scaleObject);
}

Vec3 ScaleCircle::pointerInWorld() const {
    Viewpoint* view = engine().mainView();
    // Without a view the last point is returned, which makes the step zero.
    if (!view) return curPos;
    const Vec3 w = view->screenToWorld(engine().input().pointer);
    return {w.x, w.y, screenPoint.z};
}

void ScaleCircle::onPressBegin() {
    Viewpoint* view = engine().mainView();
    if (!view) return;
    const Vec3 handle = transform().position();
    screenPoint = Vec3{view->worldToScreen(handle), handle.z};
    oldPos = curPos = pointerInWorld();
}

void ScaleCircle::onPressDrag() {
    curPos = pointerInWorld();
    // Moving by +2 in x and -1 in y gives (-2, -1), and subtracting that grows the size by (2, 1).
    delta = {oldPos.x - curPos.x, curPos.y - oldPos.y};
    oldPos = pointerInWorld();
    if (cropPolygon) cropPolygon->size = cropPolygon->size - delta;
    if (scaleObject) {
        const Vec3 s = scaleObject->transform.localScale();
        scaleObject->transform.setLocalScale({s.x - delta.x / 10, s.y + delta.y / 10, s.z});
    }
}

}  // namespace gz
