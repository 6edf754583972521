/*
 * Measures an item on request and puts the handle at the signed half-size of its box each frame. A
 * sprite takes precedence over the collider both when measuring and when placing.
 */
#include "workspace/CornerHandle.h"

#include "platform/render/SpriteRenderer.h"
#include "workspace/HandleAttach.h"

namespace gz {

void CornerHandle::setSize() {
    if (targetObject)
        if (auto* r = targetObject->get<SpriteRenderer>()) {
            size = r->bounds().size.xy();
            return;
        }
    if (boxCollider) size = boxCollider->size;
}

void CornerHandle::reparentButton() {
    Node* h = handle().get();
    if (!h) return;
    reattachAtUnitScale(h, node());
    const Vec3 p = h->transform.localPosition();
    h->transform.setLocalPosition({p.x, p.y, -0.001f});
}

void CornerHandle::onFrame() {
    Node* h = handle().get();
    if (!h) return;
    const float z = h->transform.localPosition().z;
    Vec2 wh;
    if (targetObject && targetObject->get<SpriteRenderer>())
        wh = size;
    else if (boxCollider)
        wh = boxCollider->size;
    else
        return;
    const Vec2 c = corner();
    // For a 4 × 2 box the corner (-1, 1) gives (-2, 1); the depth set by reparentButton() is kept.
    h->transform.setLocalPosition({c.x * wh.x / 2, c.y * wh.y / 2, z});
}

}  // namespace gz
