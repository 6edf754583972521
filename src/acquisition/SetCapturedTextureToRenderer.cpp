/*
 * Wraps a picture held by the shared manager in a new sprite and shows it on this node, preferring
 * the framing photo when showFramingPhoto is set.
 */
#include "acquisition/SetCapturedTextureToRenderer.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

void SetCapturedTextureToRenderer::describe(TypeInfo<SetCapturedTextureToRenderer>& t) {
    t.field("sharedManager", &SetCapturedTextureToRenderer::sharedManager)
        .field("showFramingPhoto", &SetCapturedTextureToRenderer::showFramingPhoto)
        .method("setImageToRenderer", &SetCapturedTextureToRenderer::setImageToRenderer);
}

void SetCapturedTextureToRenderer::setImageToRenderer() {
    auto* renderer = node()->get<SpriteRenderer>();
    if (!renderer || !sharedManager) return;
    Ref<Picture> capture = showFramingPhoto ? sharedManager->getFramingPhoto() : Ref<Picture>();
    // Reached with an empty capture when the flag is off or when no framing photo is kept; both
    // cases fall back to the normal capture.
    if (!capture) capture = sharedManager->getCameraCaptureTexture();
    if (!capture) return;
    renderer->setSprite(Sprite::whole(capture));
}

}  // namespace gz
