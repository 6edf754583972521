#pragma once
// Moves its node (the photo under the frame, or the cut-out frame) with one finger, zooms it with two
// fingers, the arrow keys or a slider. The drag follows the finger rigidly and knows no limits: the
// frame that owns the photo clamps it afterwards in the same frame and re-anchors a running drag
// through resetTouch(), so the finger continues from the clamped place.
//
// A pinch multiplies the scale by (1 + change of finger distance in pixels / 100) per step, about
// the node's own centre; on the desktop a wheel notch or a trackpad pinch counts as such a step. The slider zooms relative to the scale the node had at its first use;
// pinch changes in between are overwritten by the next slider move.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/Events.h"

namespace gz {

template <class T>
class TypeInfo;

class Drag : public Component {
public:
    bool scale = false;  // pinch and arrow-key zoom
    BoundEvent afterScale;  // after every pinch step
    Vec3 screenPoint;       // the node in screen space when the drag was anchored
    Vec3 offset;            // node minus pointer, in world units, at anchoring
    bool inScale = false;   // finger 1 is down
    Vec2 firstTouchPos;     // last screen position of finger 0
    float currentDist = 0;
    float oldDist = 0;
    float deltaDist = 0;
    bool sliderUse = false;
    Vec2 startScale;
    float maxSizeMultiplier = 5;

    static void describe(TypeInfo<Drag>& t);

    void onPressBegin() override;
    void onPressDrag() override;
    void onFrame() override;

    // Anchors at the current pointer without the one-finger guard.
    void resetTouch();
    // percent is normally 0..1: 0 gives back the scale of the first use, 1 six times it.
    void setScaleBySlider(float percent);
    static float distance(const Vec2& p1, const Vec2& p2);

private:
    // A second finger or a running pinch suspends one-finger dragging.
    bool guarded() const;
    void anchor();
    void touchPinch();
    // The desktop's mouse wheel and trackpad pinch, in the same unit as a change of finger distance.
    void wheelStep();
    void arrowKeys();
    // Grows the local x and y scale by `fraction` of itself; z stays.
    void growScale(float fraction);
    Vec3 pointerWorld() const;
};

}  // namespace gz
