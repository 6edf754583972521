#pragma once
// Two fingers zoom and pan the brush screens' picture: the node scales by the ratio of the
// fingers' distances about the point between them and follows that point as they move. It never
// shrinks below the scale it started at (where it also goes back to its start place, so the picture
// cannot be lost off screen) nor grows past `maxZoom` times it. One finger is the brush's.

#include "platform/core/Component.h"
#include "platform/input/TwoFingers.h"

namespace gz {

template <class T>
class TypeInfo;

class TwoFingerZoom : public Component {
public:
    float maxZoom = 6;

    static void describe(TypeInfo<TwoFingerZoom>& t);

    void onStart() override;
    void onFrame() override;

    // The node's scale over its start scale.
    float zoom() const;

private:
    TwoFingers fingers;
    Vec3 startScale{1, 1, 1};
    Vec3 startPosition;
};

}  // namespace gz
