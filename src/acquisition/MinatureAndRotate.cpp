/*
 * Replaces the node's picture at start with a half-size, optionally turned one, wrapped in a new
 * sprite.
 */
#include "acquisition/MinatureAndRotate.h"

#include "platform/render/PictureTransforms.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

void MinatureAndRotate::describe(TypeInfo<MinatureAndRotate>& t) {
    t.field("orientation", &MinatureAndRotate::orientation);
}

void MinatureAndRotate::onStart() {
    auto* renderer = node()->get<SpriteRenderer>();
    if (!renderer || !renderer->sprite || !renderer->sprite->picture()) return;
    Ref<Picture> result = minatureAndRotate(renderer->sprite->picture(), 2, orientation);
    // Without a result the renderer keeps the sprite it already has.
    if (!result) return;
    renderer->setSprite(Sprite::whole(result));
}

}  // namespace gz
