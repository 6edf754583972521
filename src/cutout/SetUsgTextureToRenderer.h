#pragma once
// Shows the project's photo on the cut-out screen and starts the frame laid over it.

#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"
#include "store/SharedManager.h"

namespace gz {

template <class T>
class TypeInfo;
class CropPolygon;

class SetUsgTextureToRenderer : public Component {
public:
    Ref<SharedManager> sharedManager;
    Ref<CropPolygon> cropPolygon;
    Ref<SpriteRenderer> spriteRenderer;

    static void describe(TypeInfo<SetUsgTextureToRenderer>& t);

    void onStart() override { spriteRenderer = node()->get<SpriteRenderer>(); }

    void setImageToRenderer();
};

}  // namespace gz
