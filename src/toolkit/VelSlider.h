#pragma once
// A horizontal slider: the node's own sprite is the track (its box collider takes the presses) and
// a "Handle" child made at start follows the pointer inside it. `percent` (0..1) is the position
// other code reads and writes; every change reaches `onChangeFloat` as percent × max, from the
// frame step only, so a drag delivers at most once per frame.

#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/ChangeFloatValueEvent.h"

namespace gz {

template <class T>
class TypeInfo;

class VelSlider : public Component {
public:
    Ref<Sprite> handle;
    float percent = 0;
    float max = 1;
    ChangeFloatValueEvent onChangeFloat;

    static void describe(TypeInfo<VelSlider>& t);

    // Sets the value and delivers it at once when it changed.
    void setPercent(float value);
    Node* getHandleObject() const { return handleObject.get(); }

    void onStart() override;
    void onFrame() override { frameStep(); }
    void onPressBegin() override;
    void onPressDrag() override;
    void onPressEnd() override { grab = false; }

private:
    void frameStep();
    // Width of the track's world bounds, read afresh at each use (0 without a track).
    float trackWidth() const;
    bool pointerWorld(Vec2& out) const;
    void percentFromHandle();

    float lastPercent = 0;
    Ref<SpriteRenderer> spriteRenderer;
    Ref<Node> handleObject;
    bool grab = false;
    Vec2 touch;
    Vec2 oldTouch;
};

}  // namespace gz
