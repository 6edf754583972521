#pragma once
// Shows a solid rectangle of `size` pixels in `color` on its node, made once when it starts.

#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

class CreateTexture : public Component {
public:
    Ref<SpriteRenderer> spriteRenderer;
    Vec2 size{100, 100};
    Color color = Color::white();

    static void describe(TypeInfo<CreateTexture>& t);

    void onStart() override;
};

}  // namespace gz
