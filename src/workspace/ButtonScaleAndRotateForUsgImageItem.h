#pragma once
// The photo item's scale-and-rotate handle at the bottom-right corner of its sprite. Scaling is
// proportional (moving the pointer d world units away multiplies the scale by 1 + d/2) and stops
// shrinking once the drawn photo is under one world unit wide or high.

#include "platform/core/Math.h"
#include "workspace/ScaleRotateGesture.h"

namespace gz {

template <class T>
class TypeInfo;

class ButtonScaleAndRotateForUsgImageItem : public ScaleRotateGesture {
public:
    static void describe(TypeInfo<ButtonScaleAndRotateForUsgImageItem>& t);

    // The sprite's drawn size, measured before the record's scale and rotation are applied.
    void setSize();
    void reloadSize();
    void reparentButton();
    void reparent() {}

    void onDeactivate() override { onFrame(); }

protected:
    Vec2 shrinkBounds() const override;
    float shrinkLimit() const override { return 1.0f; }
    Vec3 scaleStep(const Vec3& s, float delta) const override {
        return {s.x - 0.5f * delta * s.x, s.y - 0.5f * delta * s.y, 1};
    }
    void reattachHandles() override;
    void placeHandle() override;

private:
    Vec2 size;
};

}  // namespace gz
