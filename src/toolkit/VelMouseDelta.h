#pragma once
// Measures how far the pointer moved, in world units, between two consecutive drag steps of one
// press. A VelDragg on the same node reads its movement from here. Hooks come from the node's own
// collider or, for a relay, through the setOn... operations.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gz {

template <class T>
class TypeInfo;

class VelMouseDelta : public Component {
public:
    static void describe(TypeInfo<VelMouseDelta>& t);

    // The movement of the latest drag step; (0, 0) between presses.
    float x() const { return delta.x; }
    float y() const { return delta.y; }

    void setOnMouseDown();
    void setOnMouseDrag();
    void setOnMouseUp();

    void onPressBegin() override { setOnMouseDown(); }
    void onPressDrag() override { setOnMouseDrag(); }
    void onPressEnd() override { setOnMouseUp(); }
    // The meter's drag step must come before a VelDragg's on the same node (order 0), so that the
    // drag moves by this very step's movement and not the previous one.
    int pointerHookOrder() const override { return -1; }

private:
    Vec2 touch;
    Vec2 oldTouch;
    Vec2 delta;
};

}  // namespace gz
