/*
 * Exposes the flip handle's fields and its inherited CornerHandle methods by name for scene
 * wiring; measuring and placing stay in the base class.
 */
#include "workspace/FlipForItem.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void FlipForItem::describe(TypeInfo<FlipForItem>& t) {
    t.field("flipButton", &FlipForItem::flipButton)
        .field("targetObject", &FlipForItem::targetObject)
        .field("boxCollider", &FlipForItem::boxCollider)
        .method("setSize", &FlipForItem::setSize)
        .method("reparentButton", &FlipForItem::reparentButton)
        .method("mouseDown", &FlipForItem::mouseDown);
}

}  // namespace gz
