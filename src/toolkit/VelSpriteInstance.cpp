/*
 * Copies the source renderer's sprite to the node's own renderer; while either renderer or the
 * source's sprite is absent, the node's picture is left alone.
 */
#include "toolkit/VelSpriteInstance.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void VelSpriteInstance::describe(TypeInfo<VelSpriteInstance>& t) { t.field("source", &VelSpriteInstance::source); }

void VelSpriteInstance::onFrame() {
    SpriteRenderer* own = node()->get<SpriteRenderer>();
    if (!own || !source || !source->sprite) return;
    own->setSprite(source->sprite);
}

}  // namespace gz
