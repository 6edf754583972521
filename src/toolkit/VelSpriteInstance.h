#pragma once
// Shows on its node the sprite another renderer shows, following it every frame.

#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

class VelSpriteInstance : public Component {
public:
    Ref<SpriteRenderer> source;

    static void describe(TypeInfo<VelSpriteInstance>& t);

    void onFrame() override;
};

}  // namespace gz
