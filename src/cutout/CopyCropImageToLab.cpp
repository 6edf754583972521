/*
 * Gives the destination renderer its own sprite object over the source's picture, then replaces
 * its collider.
 */
#include "cutout/CopyCropImageToLab.h"

#include "platform/input/BoxCollider.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz {

void CopyCropImageToLab::describe(TypeInfo<CopyCropImageToLab>& t) {
    t.field("source", &CopyCropImageToLab::source)
        .field("destination", &CopyCropImageToLab::destination)
        .method("makeCopy", &CopyCropImageToLab::makeCopy);
}

void CopyCropImageToLab::makeCopy() {
    if (!source || !destination) return;
    const Ref<Sprite>& from = source->sprite;
    // Without a source sprite the destination is cleared.
    destination->setSprite(from ? Sprite::create(from->picture(), from->rect(), from->pivot(), from->pixelsPerUnit())
                                : Ref<Sprite>());
    Node* target = destination->node();
    // The old collider goes first so that the node does not keep two, and the new one follows the
    // sprite change.
    if (auto* old = target->get<BoxCollider>()) old->destroy();
    target->add<BoxCollider>();
}

}  // namespace gz
