#include "acquisition/ImageRot90.h"

#include "platform/render/PictureTransforms.h"
#include "platform/core/Resource.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Sprite.h"

namespace gz {

void ImageRot90::describe(TypeInfo<ImageRot90>& t) {
    t.field("sharedManager", &ImageRot90::sharedManager)
        .field("complete", &ImageRot90::complete)
        .method("makeRotate", &ImageRot90::makeRotate);
}

void ImageRot90::onStart() { spriteRenderer = node()->get<SpriteRenderer>(); }

void ImageRot90::makeRotate() {
    // A button wired before the first frame may press before onStart.
    if (!spriteRenderer) spriteRenderer = node()->get<SpriteRenderer>();
    if (!spriteRenderer || !spriteRenderer->sprite) return;
    Ref<Picture> source = spriteRenderer->sprite->picture();
    if (!source) return;

    Ref<Picture> turned = rotateTexture(*source, PixelFormat::RGBA8);
    turned->compress(true);
    spriteRenderer->setSprite(Sprite::whole(turned));
    source = nullptr;

    if (sharedManager) {
        sharedManager->clearCameraCaptureTexture();
        sharedManager->setCameraCaptureTexture(turned);
    }
    Resources::sweep();
    complete.invoke();
}

}  // namespace gz
