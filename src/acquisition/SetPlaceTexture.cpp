/*
 * Hands the shared manager a copy of a menu entry's picture as the new capture.
 */
#include "acquisition/SetPlaceTexture.h"

#include "platform/render/PictureTransforms.h"
#include "platform/reflect/TypeRegistry.h"
#include "toolkit/VelMenuItem.h"

namespace gz {

void SetPlaceTexture::describe(TypeInfo<SetPlaceTexture>& t) {
    t.field("sharedManager", &SetPlaceTexture::sharedManager)
        .method("SetPlaceTextureToManager", &SetPlaceTexture::SetPlaceTextureToManager);
}

void SetPlaceTexture::SetPlaceTextureToManager(VelMenuItem* entry) {
    if (!sharedManager || !entry) return;
    Ref<Sprite> sprite = entry->sprite();
    // An entry without a sprite or picture leaves the present capture untouched.
    if (!sprite || !sprite->picture()) return;
    sharedManager->setCameraCaptureTexture(copyPicture(*sprite->picture()));
}

}  // namespace gz
