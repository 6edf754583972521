/*
 * Exposes the duplicate handle's fields and its inherited CornerHandle methods by name for scene
 * wiring; the base class measures the item and places the handle.
 */
#include "workspace/DuplicateForItem.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void DuplicateForItem::describe(TypeInfo<DuplicateForItem>& t) {
    t.field("duplicateButton", &DuplicateForItem::duplicateButton)
        .field("targetObject", &DuplicateForItem::targetObject)
        .field("boxCollider", &DuplicateForItem::boxCollider)
        .method("setSize", &DuplicateForItem::setSize)
        .method("reparentButton", &DuplicateForItem::reparentButton)
        .method("mouseDown", &DuplicateForItem::mouseDown);
}

}  // namespace gz
