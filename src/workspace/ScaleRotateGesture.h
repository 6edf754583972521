#pragma once
// The scale-and-rotate handle gesture shared by the three item kinds. Pressing the handle starts a
// drag; each frame of the drag scales the item by how far the pointer moved from or toward the
// item's centre and turns it by how far the pointer turned around that centre. The centre is the
// item's local position read as a world point: items live under a parent at the world origin.
//
// Two fingers that land on the selected item scale it by the ratio of their distances, turn it as
// the line between them turns, and carry it with the point between them; the item's one-finger drag
// holds still meanwhile.
//
// The kinds differ in the bounds tested before shrinking, the limit, the scale step, which handles
// are re-attached at unit scale, and where the handle is placed.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/input/TwoFingers.h"

namespace gz {

class ScaleRotateGesture : public Component {
public:
    Ref<Node> rotateScaleButton;
    Ref<Node> closeButton;
    Ref<Node> targetObject;
    float totalRot = 0;

    void rotateScaleButtonMouseDown();
    void rotateScaleButtonMouseUp() { rotateScale = false; }
    bool dragging() const { return rotateScale; }

    void onFrame() override;

    static float degreeBetweenPoints(const Vec2& p1, const Vec2& p2);
    static float distance(const Vec2& p1, const Vec2& p2);

protected:
    // World size tested by the shrink limit, before this step's change.
    virtual Vec2 shrinkBounds() const = 0;
    virtual float shrinkLimit() const = 0;
    virtual Vec3 scaleStep(const Vec3& scale, float delta) const = 0;
    virtual void reattachHandles() = 0;
    virtual void placeHandle() = 0;

    bool pointerWorld(Vec2& out) const;
    Vec2 centre() const;
    void dragStep();
    void twoFingerStep();
    // The item is the selected one and one of the fingers or the point between them is on it.
    bool fingersOnSelectedItem() const;

    bool rotateScale = false;
    float oldRotate = 0;
    float curDist = 0;
    float oldDist = 0;
    TwoFingers fingers;
    bool pinching = false;
};

}  // namespace gz
