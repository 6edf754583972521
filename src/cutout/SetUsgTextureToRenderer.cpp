/*
 * Puts the stored photo on the node's renderer on request, then starts the frame.
 */
#include "cutout/SetUsgTextureToRenderer.h"

#include "cutout/CropPolygon.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz {

void SetUsgTextureToRenderer::describe(TypeInfo<SetUsgTextureToRenderer>& t) {
    t.field("sharedManager", &SetUsgTextureToRenderer::sharedManager)
        .field("cropPolygon", &SetUsgTextureToRenderer::cropPolygon)
        .method("setImageToRenderer", &SetUsgTextureToRenderer::setImageToRenderer);
}

void SetUsgTextureToRenderer::setImageToRenderer() {
    // Looked up again here, so the call does not depend on onStart having run.
    spriteRenderer = node()->get<SpriteRenderer>();
    if (!spriteRenderer || !sharedManager) return;
    Ref<Picture> photo = sharedManager->getCameraCaptureTexture();
    // Without a photo the shown sprite and the frame stay as they are.
    if (!photo) return;
    spriteRenderer->setSprite(Sprite::whole(photo));
    if (cropPolygon) cropPolygon->init();
}

}  // namespace gz
