/*
 * Hands the manager's cropped picture to the node's sprite renderer, changing nothing while either
 * of them or the picture is absent.
 */
#include "framing/SetAdjustTextureToRenderer.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void SetAdjustTextureToRenderer::describe(TypeInfo<SetAdjustTextureToRenderer>& t) {
    t.field("sharedManager", &SetAdjustTextureToRenderer::sharedManager);
}

void SetAdjustTextureToRenderer::refresh() {
    if (!spriteRenderer) spriteRenderer = node()->get<SpriteRenderer>();
    if (!spriteRenderer || !sharedManager) return;
    Ref<Picture> framed = sharedManager->getCroppedAdjustTexture();
    if (!framed) return;
    // Without this test, a new sprite would be built each frame for the same picture.
    if (spriteRenderer->sprite && spriteRenderer->sprite->picture() == framed) return;
    spriteRenderer->setSprite(Sprite::whole(framed));
}

}  // namespace gz
