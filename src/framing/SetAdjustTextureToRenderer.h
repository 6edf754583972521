#pragma once
// Shows the project's framed picture (`croppedAdjustTexture`) on its node's sprite renderer,
// checking every frame so that a crop stored later still appears. An empty slot leaves the sprite.

#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"
#include "store/SharedManager.h"

namespace gz {

template <class T>
class TypeInfo;

class SetAdjustTextureToRenderer : public Component {
public:
    Ref<SharedManager> sharedManager;

    static void describe(TypeInfo<SetAdjustTextureToRenderer>& t);

    void onStart() override { spriteRenderer = node()->get<SpriteRenderer>(); }
    void onActivate() override { refresh(); }
    void onFrame() override { refresh(); }

private:
    void refresh();

    Ref<SpriteRenderer> spriteRenderer;
};

}  // namespace gz
