#pragma once
// Puts the store's cut picture (basePixels) on the eraser's node and wakes the brush on it, the
// first time a check finds the brush asleep. With no cut in the store the brush works on whatever
// sprite the node shows. Sits on the same node as the ImageCrop it wakes.

#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"
#include "store/SharedManager.h"

namespace gz {

template <class T>
class TypeInfo;
class ImageCrop;

class SetCropUsgTextureToRenderer : public Component {
public:
    Ref<SharedManager> sharedManager;
    Ref<ImageCrop> imageCrop;
    Ref<SpriteRenderer> spriteRenderer;

    static void describe(TypeInfo<SetCropUsgTextureToRenderer>& t);

    void onStart() override { spriteRenderer = node()->get<SpriteRenderer>(); }
    void onActivate() override { check(); }
    void onFrame() override { check(); }

private:
    void check();
};

}  // namespace gz
