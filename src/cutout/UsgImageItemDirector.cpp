/*
 * Swaps the photo item for a fresh copy of the template. The copy takes the old item's parent, and
 * both `target` and the item container are pointed at it, so repeated reloads replace one item and
 * don't pile up copies.
 */
#include "cutout/UsgImageItemDirector.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Instantiate.h"
#include "workspace/ItemContainer.h"

namespace gz {

void UsgImageItemDirector::describe(TypeInfo<UsgImageItemDirector>& t) {
    t.field("source", &UsgImageItemDirector::source)
        .field("target", &UsgImageItemDirector::target)
        .field("itemContainer", &UsgImageItemDirector::itemContainer)
        .method("reload", &UsgImageItemDirector::reload);
}

void UsgImageItemDirector::reload() {
    if (!source) return;
    // Read before the destroy below, since the old item is what knows the parent; without one the
    // copy stays parentless.
    Node* parent = target ? target->parent() : nullptr;
    if (target) target->destroy();

    // The copy starts where the template is in the world, then moves under the old item's parent.
    Node* copy = instantiate(*source, nullptr);
    copy->transform.setLocalPosition(source->transform.position());
    copy->transform.setLocalRotation(source->transform.rotation());
    copy->transform.setLocalScale(source->transform.lossyScale());
    copy->setParent(parent, true);
    copy->name = "UsgImageItem";
    target = copy;
    if (itemContainer) itemContainer->usgImageItem = copy;
}

}  // namespace gz
