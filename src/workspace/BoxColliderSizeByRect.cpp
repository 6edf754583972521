/*
 * Copies the layout rectangle's size to the node's box collider at start and each frame, and does
 * nothing without a rectangle.
 */
#include "workspace/BoxColliderSizeByRect.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void BoxColliderSizeByRect::describe(TypeInfo<BoxColliderSizeByRect>& t) {
    t.field("layoutRect", &BoxColliderSizeByRect::layoutRect);
}

void BoxColliderSizeByRect::resize() {
    if (!layoutRect) return;
    if (!boxCollider) boxCollider = node()->getOrAdd<BoxCollider>();
    boxCollider->size = layoutRect->size();
}

}  // namespace gz
