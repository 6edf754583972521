#pragma once
// Generates its node's sprite: a solid rectangle of `size` pixels in `color`. A colour change
// rewrites the pixels of the picture it has; a size change drops the sprite and the next upkeep
// makes a new picture.

#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

class VelTextureCreate : public Component {
public:
    Vec2 size{50, 50};  // pixels; each truncated to a whole number
    Color color = Color::black();

    static void describe(TypeInfo<VelTextureCreate>& t);

    void onStart() override { upkeep(); }
    void onActivate() override { upkeep(); }
    void onDeactivate() override { upkeep(); }
    void onFrame() override { upkeep(); }

private:
    void upkeep();

    Ref<SpriteRenderer> spriteRenderer;
    Vec2 previousSize{50, 50};
    Color previousColor = Color::black();
};

}  // namespace gz
