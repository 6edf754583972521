/*
 * Fits the shared scale-and-rotate gesture to text items by supplying the shrink limit, the handle
 * re-attachment and the handle position. The base class calls these during its frame step, and the
 * sizes come from the live collider.
 */
#include "workspace/ScaleAndRotate.h"

#include <cmath>

#include "platform/scene/Engine.h"

#include "platform/reflect/TypeRegistry.h"
#include "workspace/HandleAttach.h"

namespace gz {

float ScaleAndRotate::shrinkLimit() const {
    Viewpoint* view = engine().mainView();
    if (!view) return 0;
    const float unitsPerPixel = view->screenToWorld({0, 1}).y - view->screenToWorld({0, 0}).y;
    return kShrinkLimitPixels * std::abs(unitsPerPixel);
}

void ScaleAndRotate::describe(TypeInfo<ScaleAndRotate>& t) {
    t.field("rotateScaleButton", &ScaleAndRotate::rotateScaleButton)
        .field("closeButton", &ScaleAndRotate::closeButton)
        .field("targetObject", &ScaleAndRotate::targetObject)
        .field("boxCollider", &ScaleAndRotate::boxCollider)
        .field("totalRot", &ScaleAndRotate::totalRot)
        .method("rotateScaleButtonMouseDown", &ScaleAndRotate::rotateScaleButtonMouseDown)
        .method("rotateScaleButtonMouseUp", &ScaleAndRotate::rotateScaleButtonMouseUp);
}

void ScaleAndRotate::reattachHandles() {
    reattachAtUnitScale(rotateScaleButton.get(), node());
    reattachAtUnitScale(closeButton.get(), node());
}

void ScaleAndRotate::placeHandle() {
    if (!rotateScaleButton || !boxCollider) return;
    const Vec2 box = boxCollider->size;
    // A 200 by 40 box puts the handle at (100, -20).
    rotateScaleButton->transform.setLocalPosition({box.x * 0.5f, box.y * -0.5f, -0.001f});
}

}  // namespace gz
