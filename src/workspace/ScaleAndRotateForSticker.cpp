/*
 * Fits the shared gesture to stickers, which have four handles and a corner taken from a stored
 * sprite size. setSize has to run before the handle can reach the corner, since placeHandle reads
 * the stored size each frame and never measures the sprite itself. The shrink test uses the
 * collider's current bounds instead.
 */
#include "workspace/ScaleAndRotateForSticker.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"
#include "workspace/HandleAttach.h"

namespace gz {

void ScaleAndRotateForSticker::describe(TypeInfo<ScaleAndRotateForSticker>& t) {
    t.field("rotateScaleButton", &ScaleAndRotateForSticker::rotateScaleButton)
        .field("flipButton", &ScaleAndRotateForSticker::flipButton)
        .field("duplicateButton", &ScaleAndRotateForSticker::duplicateButton)
        .field("closeButton", &ScaleAndRotateForSticker::closeButton)
        .field("targetObject", &ScaleAndRotateForSticker::targetObject)
        .field("boxCollider", &ScaleAndRotateForSticker::boxCollider)
        .field("totalRot", &ScaleAndRotateForSticker::totalRot)
        .method("setSize", &ScaleAndRotateForSticker::setSize)
        .method("reparentButton", &ScaleAndRotateForSticker::reparentButton)
        .method("rotateScaleButtonMouseDown", &ScaleAndRotateForSticker::rotateScaleButtonMouseDown)
        .method("rotateScaleButtonMouseUp", &ScaleAndRotateForSticker::rotateScaleButtonMouseUp);
}

// Keeps the previous size when the target or its renderer is absent.
void ScaleAndRotateForSticker::setSize() {
    if (!targetObject) return;
    if (auto* r = targetObject->get<SpriteRenderer>()) size = r->bounds().size.xy();
}

// Sets the handle's depth once, after re-attaching it; placeHandle then carries that z along
// unchanged.
void ScaleAndRotateForSticker::reparentButton() {
    if (!rotateScaleButton) return;
    reattachAtUnitScale(rotateScaleButton.get(), node());
    const Vec3 p = rotateScaleButton->transform.localPosition();
    rotateScaleButton->transform.setLocalPosition({p.x, p.y, -0.001f});
}

Vec2 ScaleAndRotateForSticker::shrinkBounds() const { return boxCollider ? boxCollider->bounds().size.xy() : Vec2{}; }

void ScaleAndRotateForSticker::reattachHandles() {
    for (const Ref<Node>& h : {rotateScaleButton, closeButton, flipButton, duplicateButton})
        reattachAtUnitScale(h.get(), node());
}

void ScaleAndRotateForSticker::placeHandle() {
    if (!rotateScaleButton) return;
    const float z = rotateScaleButton->transform.localPosition().z;
    // A stored size of 2 by 1 gives (1, -0.5). While size is still zero the handle sits on the
    // origin.
    rotateScaleButton->transform.setLocalPosition({size.x * 0.5f, size.y * -0.5f, z});
}

}  // namespace gz
