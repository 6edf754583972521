#pragma once
// The veil over the framing screen: a screen-sized picture whose alpha is `totalOpacity` outside
// the frame window and `squareOpacity` inside it. The window is centred horizontally; its vertical
// place is taken once at start from `cropImage`. The picture is repainted only when a ratio, the
// frame's `adjust` or an opacity changes, since a repaint touches every pixel of the screen.
//
// The picture is white; the node's sprite renderer (one is added when the node has none) may carry
// a tint, which is how a scene gives the veil its colour.

#include "framing/AdjustFrame.h"
#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

class SquareAlpha : public Component {
public:
    float totalOpacity = 1;
    float squareOpacity = 1;
    float lastTotalOpacity = 1;
    float lastSquareOpacity = 1;
    Ref<Node> cropImage;
    Ref<AdjustFrame> frame;
    AdjustType type = AdjustType::a1t1;
    Vec2 lastAdjust{1, 1};
    float yPercent = 0;
    Vec2 crop;

    static void describe(TypeInfo<SquareAlpha>& t);

    void onStart() override { init(); }
    void onFrame() override { update(); }

    void init();
    // Repaints when something the window depends on changed since the last paint.
    void update();

    SpriteRenderer* getRenderer() const { return spriteRenderer.get(); }

private:
    void repaint(const Vec2& adjust);

    Ref<SpriteRenderer> spriteRenderer;
};

}  // namespace gz
