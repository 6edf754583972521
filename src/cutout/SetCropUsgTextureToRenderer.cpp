/*
 * Checks on activation and on each frame whether the eraser still sleeps, and if so enables it and
 * lets it read its picture. The eraser's enabled flag is what keeps this from being repeated.
 */
#include "cutout/SetCropUsgTextureToRenderer.h"

#include "cutout/ImageCrop.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz {

void SetCropUsgTextureToRenderer::describe(TypeInfo<SetCropUsgTextureToRenderer>& t) {
    t.field("sharedManager", &SetCropUsgTextureToRenderer::sharedManager)
        .field("imageCrop", &SetCropUsgTextureToRenderer::imageCrop);
}

void SetCropUsgTextureToRenderer::check() {
    if (!spriteRenderer) spriteRenderer = node()->get<SpriteRenderer>();
    if (!spriteRenderer || !sharedManager || !imageCrop) return;
    Ref<Picture> base = sharedManager->getBasePixels();
    if (!base) {
        if (imageCrop->enabled()) return;
        imageCrop->setEnabled(true);
        imageCrop->getDataFromSprite();
        return;
    }
    const bool showsBase = spriteRenderer->sprite && spriteRenderer->sprite->picture() == base;
    if (showsBase || imageCrop->enabled()) return;
    // The sprite has to be in place before getDataFromSprite, which reads whatever the renderer
    // shows at that moment.
    spriteRenderer->setSprite(Sprite::whole(base));
    imageCrop->setEnabled(true);
    imageCrop->getDataFromSprite();
}

}  // namespace gz
