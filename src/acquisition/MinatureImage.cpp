/*
 * Swaps the node's sprite at start for one made from a half-size picture, and leaves it alone if
 * there is nothing to shrink.
 */
#include "acquisition/MinatureImage.h"

#include "platform/render/PictureTransforms.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

// There are no fields or methods to register.
void MinatureImage::describe(TypeInfo<MinatureImage>& t) { (void)t; }

void MinatureImage::onStart() {
    auto* renderer = node()->get<SpriteRenderer>();
    if (!renderer || !renderer->sprite || !renderer->sprite->picture()) return;
    Ref<Picture> small = minature(*renderer->sprite->picture(), 2);
    if (!small) return;
    renderer->setSprite(Sprite::whole(small));
}

}  // namespace gz
