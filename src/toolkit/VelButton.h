#pragma once
// A sprite button on its own box collider: grows while pressed, clicks only when the press ends
// over it, dims itself and its subtree while disabled, and refits its collider when its sprite
// changes (unless the scene manages the collider).

#include "platform/core/Component.h"
#include "platform/input/BoxCollider.h"
#include "platform/reflect/Events.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

class VelButton : public Component {
public:
    bool isEnabled = true;
    bool colliderByUser = false;
    Vec2 selectedScale{1.1f, 1.1f};
    float disableOpacity = 0.5f;
    BoundEvent activateDelegate;

    static void describe(TypeInfo<VelButton>& t);

    void setIsEnable(bool value) { isEnabled = value; }

    void onStart() override;
    void onFrame() override;
    void onPressBegin() override;
    void onPressEnd() override;
    void onPointerEnter() override;
    void onPointerExit() override;

private:
    void applyPressedScale();
    void applyBaseScale();
    void refitColliderOnSpriteChange();
    void refreshEnableLook();

    Ref<BoxCollider> boxCollider;
    Ref<SpriteRenderer> spriteRenderer;
    Ref<Sprite> previousSprite;
    bool grab = false;
    bool enter = false;
    Vec2 baseScale{1, 1};
};

}  // namespace gz
