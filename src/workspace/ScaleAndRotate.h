#pragma once
// The scale-and-rotate handle of a text item. Text nodes live at small scales (their sizes are in
// layout units), so the step is fine: one world unit away from the centre adds 0.01 to each scale.
// Shrinking stops while the collider is under kShrinkLimitPixels on screen on either side, so a
// text can always come back to the size it started at, and below. The handle follows
// the live collider, so it stays at the box's bottom-right corner while the user types.

#include "platform/input/BoxCollider.h"
#include "workspace/ScaleRotateGesture.h"

namespace gz {

template <class T>
class TypeInfo;

class ScaleAndRotate : public ScaleRotateGesture {
public:
    static constexpr float kShrinkLimitPixels = 20;

    Ref<BoxCollider> boxCollider;

    static void describe(TypeInfo<ScaleAndRotate>& t);

protected:
    Vec2 shrinkBounds() const override { return boxCollider ? boxCollider->bounds().size.xy() : Vec2{}; }
    float shrinkLimit() const override;
    Vec3 scaleStep(const Vec3& s, float delta) const override { return {s.x - delta / 100, s.y - delta / 100, 1}; }
    void reattachHandles() override;
    void placeHandle() override;
};

}  // namespace gz
