/*
 * Rotates the shown picture in quarter turns and records each button press as one undo step. The
 * button, undo and redo all go through turn, so the display, the stored capture and the complete
 * event stay in step.
 */
#include "acquisition/ImageRot90.h"

#include "platform/render/PictureTransforms.h"
#include "platform/core/Resource.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Sprite.h"
#include "store/Manager.h"

namespace gz {

void ImageRot90::describe(TypeInfo<ImageRot90>& t) {
    t.field("sharedManager", &ImageRot90::sharedManager)
        .field("complete", &ImageRot90::complete)
        .method("makeRotate", &ImageRot90::makeRotate);
}

void ImageRot90::onStart() { spriteRenderer = node()->get<SpriteRenderer>(); }

void ImageRot90::makeRotate() {
    // When nothing was turned, no undo step is recorded.
    if (!turn(1)) return;
    // One undo step: undo turns the photo back (three more quarter turns), redo turns it again.
    Manager* m = sharedManager ? sharedManager->manager.get() : nullptr;
    if (!m) return;
    Ref<ImageRot90> self(this);
    m->recordStep([self] { return self && self->turn(3); }, [self] { return self && self->turn(1); });
}

bool ImageRot90::turn(int quarters) {
    // A button wired before the first frame may press before onStart.
    if (!spriteRenderer) spriteRenderer = node()->get<SpriteRenderer>();
    if (!spriteRenderer || !spriteRenderer->sprite) return false;
    Ref<Picture> source = spriteRenderer->sprite->picture();
    if (!source) return false;

    Ref<Picture> turned = rotateTexture(*source, PixelFormat::RGBA8);
    // The first quarter is already done, so quarters = 3 runs this loop twice. Each intermediate
    // picture is destroyed once the next one exists.
    for (int k = 1; k < quarters; ++k) {
        Ref<Picture> again = rotateTexture(*turned, PixelFormat::RGBA8);
        turned->destroy();
        turned = again;
    }
    turned->compress(true);
    spriteRenderer->setSprite(Sprite::whole(turned));
    // The renderer already shows the turned picture and this reference is dropped before the store
    // clears its old capture.
    source = nullptr;

    if (sharedManager) {
        sharedManager->clearCameraCaptureTexture();
        sharedManager->setCameraCaptureTexture(turned);
    }
    Resources::sweep();
    complete.invoke();
    return true;
}

}  // namespace gz
