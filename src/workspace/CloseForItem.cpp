/*
 * Exposes the close handle's fields and its inherited CornerHandle methods by name for scene
 * wiring; measuring and placing are done by the base class.
 */
#include "workspace/CloseForItem.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void CloseForItem::describe(TypeInfo<CloseForItem>& t) {
    t.field("closeButton", &CloseForItem::closeButton)
        .field("targetObject", &CloseForItem::targetObject)
        .field("boxCollider", &CloseForItem::boxCollider)
        .method("setSize", &CloseForItem::setSize)
        .method("reparentButton", &CloseForItem::reparentButton)
        .method("mouseDown", &CloseForItem::mouseDown);
}

}  // namespace gz
