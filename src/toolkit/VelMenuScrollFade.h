#pragma once
// Shows that a menu row scrolls: a fade in `color` over each end of the menu's box beyond which
// entries lie, so a row cut off at the screen's edge reads as "more this way". Nothing shows while
// every entry fits. On the node of a horizontal menu (its box collider is the visible row).

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gz {

template <class T>
class TypeInfo;
class SpriteRenderer;

class VelMenuScrollFade : public Component {
public:
    Color color{0.05f, 0.07f, 0.09f, 1};
    float width = 0.6f;  // world units each fade covers

    static void describe(TypeInfo<VelMenuScrollFade>& t);

    void onStart() override;
    void onFrame() override;

private:
    Ref<SpriteRenderer> left_, right_;
};

}  // namespace gz
