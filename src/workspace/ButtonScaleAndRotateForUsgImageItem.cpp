/*
 * Supplies the photo-specific parts of the gesture in ScaleRotateGesture: the bounds that limit
 * shrinking, the re-attachment of the handles and the place of the rotate handle. setSize() stores
 * a measurement that placeHandle() later uses, so it has to run before the handle is placed and
 * again when the sprite changes.
 */
#include "workspace/ButtonScaleAndRotateForUsgImageItem.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"
#include "workspace/HandleAttach.h"

namespace gz {

void ButtonScaleAndRotateForUsgImageItem::describe(TypeInfo<ButtonScaleAndRotateForUsgImageItem>& t) {
    t.field("rotateScaleButton", &ButtonScaleAndRotateForUsgImageItem::rotateScaleButton)
        .field("closeButton", &ButtonScaleAndRotateForUsgImageItem::closeButton)
        .field("targetObject", &ButtonScaleAndRotateForUsgImageItem::targetObject)
        .field("totalRot", &ButtonScaleAndRotateForUsgImageItem::totalRot)
        .method("setSize", &ButtonScaleAndRotateForUsgImageItem::setSize)
        .method("reloadSize", &ButtonScaleAndRotateForUsgImageItem::reloadSize)
        .method("rotateScaleButtonMouseDown", &ButtonScaleAndRotateForUsgImageItem::rotateScaleButtonMouseDown)
        .method("rotateScaleButtonMouseUp", &ButtonScaleAndRotateForUsgImageItem::rotateScaleButtonMouseUp)
        .method("reparentButton", &ButtonScaleAndRotateForUsgImageItem::reparentButton)
        .method("reparent", &ButtonScaleAndRotateForUsgImageItem::reparent);
}

// Reads the renderer's bounds afresh on each call, unlike the stored `size`; without a target or
// renderer it gives a default Vec2.
Vec2 ButtonScaleAndRotateForUsgImageItem::shrinkBounds() const {
    auto* r = targetObject ? targetObject->get<SpriteRenderer>() : nullptr;
    return r ? r->bounds().size.xy() : Vec2{};
}

void ButtonScaleAndRotateForUsgImageItem::setSize() { size = shrinkBounds(); }

// Measures again and also forgets the accumulated rotation, for a sprite that starts unrotated.
void ButtonScaleAndRotateForUsgImageItem::reloadSize() {
    setSize();
    oldRotate = 0;
    totalRot = 0;
}

void ButtonScaleAndRotateForUsgImageItem::reparentButton() {
    if (!rotateScaleButton) return;
    reattachAtUnitScale(rotateScaleButton.get(), node());
    Vec3 p = rotateScaleButton->transform.localPosition();
    // Only the depth changes, so the handle keeps its x and y and lies slightly off the item's
    // plane.
    rotateScaleButton->transform.setLocalPosition({p.x, p.y, -0.001f});
}

void ButtonScaleAndRotateForUsgImageItem::reattachHandles() {
    reattachAtUnitScale(rotateScaleButton.get(), targetObject.get());
    reattachAtUnitScale(closeButton.get(), targetObject.get());
}

void ButtonScaleAndRotateForUsgImageItem::placeHandle() {
    if (!rotateScaleButton) return;
    const float z = rotateScaleButton->transform.localPosition().z;
    // A 4 × 2 sprite puts the handle at (2, -1), with its depth kept.
    rotateScaleButton->transform.setLocalPosition({size.x * 0.5f, size.y * -0.5f, z});
}

}  // namespace gz
