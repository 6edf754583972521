#pragma once
// The cut-out frame's corner handle: dragging it moves the frame's lower right corner with the
// finger (the frame clamps itself on the next frame), and optionally grows another node's scale.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gz {

template <class T>
class TypeInfo;
class CropPolygon;

class ScaleCircle : public Component {
public:
    Ref<CropPolygon> cropPolygon;
    Ref<Node> scaleObject;
    Vec3 screenPoint;
    Vec2 delta;
    Vec3 oldPos;
    Vec3 curPos;

    static void describe(TypeInfo<ScaleCircle>& t);

    void onPressBegin() override;
    void onPressDrag() override;

private:
    // The pointer at the depth of screenPoint, in world coordinates.
    Vec3 pointerInWorld() const;
};

}  // namespace gz
