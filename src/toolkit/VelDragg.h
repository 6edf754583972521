#pragma once
// Moves its node with the pointer, per axis, in local or world coordinates, optionally held inside
// a rectangle of allowed offsets and gliding on after release with a per-frame decay. Pressing brings
// the node to the front with a depth taken from one counter shared by every drag of the app, which
// is what the workspace's layer order rests on. Movement is read from the VelMouseDelta on the same
// node. A tap detector can fire an event when a press ends without the node having moved.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/Events.h"

namespace gz {

template <class T>
class TypeInfo;
class VelMouseDelta;

class VelDragg : public Component {
public:
    bool slide = true;
    bool scrolledX = true;
    bool scrolledY = true;
    bool local = false;
    bool zOrderControlled = true;
    bool limited = false;
    bool isActivateEvent = false;
    BoundEvent activateEvent;

    // The front-most depth handed out so far, shared by every drag of the app. It only decreases;
    // only the test reset puts it back.
    static float zOrder;
    static constexpr float kDepthStep = 0.002f;

    static void describe(TypeInfo<VelDragg>& t);

    // Once only; later calls do nothing. Offsets count from the position at this moment.
    void init();
    Vec3 getTotalSwitch() const { return totalSwitch; }
    // Moves by (x, y) and books it as applied offset, unclamped; z of the argument is ignored.
    void setCurrentPositionPlusSwitch(Vec3 value);
    // Gives the node a front-most depth (start: only if it has none yet; press: if not front-most).
    void addByOrder(bool isStart);

    // The allowed offsets: x = min x, y = min y, width = max x, height = max y (bounds, not a size).
    Rect getPropertyLimit() const { return limit; }
    void setPropertyLimit(Rect value) { limit = value; }

    // The press steps, for a relay that feeds this drag from another node's collider.
    void setOnMouseDown();
    void setOnMouseDrag();
    void setOnMouseUp();

    void onStart() override { init(); }
    void onFrame() override;
    void onPressBegin() override { setOnMouseDown(); }
    void onPressDrag() override { setOnMouseDrag(); }
    void onPressEnd() override { setOnMouseUp(); }

    // Read directly by the sticker library, which stores it per menu.
    Vec3 totalSwitch;

private:
    // Clamps a step so that currentLimit + d stays inside limit, per axis.
    Vec2 clampToLimit(Vec2 d) const;
    void moveBy(Vec2 d);

    Vec2 slidePower;
    Rect limit{-1, -1, 1, 1};
    Vec2 currentLimit;
    Vec2 activateLimit;
    bool activate = false;
    Ref<VelMouseDelta> mouseDelta;
    bool isInit = false;
};

}  // namespace gz
