#pragma once
// The scale-and-rotate handle of a sticker, at the bottom-right corner of the sprite as measured
// when the sticker was built. Shrinking stops while the sticker's collider is under 0.9 world units
// on either side; every 0.3 units the finger moves away from the centre adds 0.1 to each scale.

#include "platform/input/BoxCollider.h"
#include "workspace/ScaleRotateGesture.h"

namespace gz {

template <class T>
class TypeInfo;

class ScaleAndRotateForSticker : public ScaleRotateGesture {
public:
    static constexpr float kShrinkLimit = 0.9f;

    Ref<Node> flipButton;
    Ref<Node> duplicateButton;
    Ref<BoxCollider> boxCollider;

    static void describe(TypeInfo<ScaleAndRotateForSticker>& t);

    void setSize();
    void reparentButton();

protected:
    Vec2 shrinkBounds() const override;
    float shrinkLimit() const override { return kShrinkLimit; }
    Vec3 scaleStep(const Vec3& s, float delta) const override { return {s.x - delta / 3, s.y - delta / 3, 1}; }
    void reattachHandles() override;
    void placeHandle() override;

private:
    Vec2 size;
};

}  // namespace gz
