#pragma once
// Generates its node's sprite: a disc of diameter 0.8 × radius in `color`, centred in a transparent
// square of `radius` pixels (the name says radius; it is the side of the square).

#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

class VelTextureCreateCircle : public Component {
public:
    float radius = 50;
    Color color = Color::black();

    static void describe(TypeInfo<VelTextureCreateCircle>& t);

    // Fills the picture with `color`, then clears every pixel whose corner lies at least
    // 0.4 × radius from (radius / 2, radius / 2).
    static void paintDisc(Picture& picture, float radius, const Color& color);

    void onStart() override { upkeep(); }
    void onActivate() override { upkeep(); }
    void onDeactivate() override { upkeep(); }
    void onFrame() override { upkeep(); }

private:
    void upkeep();

    Ref<SpriteRenderer> spriteRenderer;
    float previousRadius = 50;
    Color previousColor = Color::black();
};

}  // namespace gz
