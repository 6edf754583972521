/*
 * Saves the local position first, because both parent changes rewrite it to hold the handle's
 * world placement.
 */
#include "workspace/HandleAttach.h"

#include "platform/core/Node.h"

namespace gz {

void reattachAtUnitScale(Node* handle, Node* item) {
    if (!handle || !item) return;
    const Vec3 local = handle->transform.localPosition();
    handle->setParent(nullptr, true);
    handle->transform.setLossyScale({1, 1, 1});
    handle->setParent(item, true);
    handle->transform.setLocalPosition(local);
}

}  // namespace gz
