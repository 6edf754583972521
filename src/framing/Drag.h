#pragma once
// Moves its node (the photo under the frame, or the cut-out frame) with one finger, zooms it with two
// fingers, the arrow keys or a slider. The drag follows the finger rigidly and knows no limits: the
// frame that owns the photo clamps it afterwards in the same frame and re-anchors a running drag
// through resetTouch(), so the finger continues from the clamped place.
//
// A two-finger pinch multiplies the scale by the ratio of the fingers' distances from frame to frame
// and keeps the photo's point between the fingers under them (so it also pans with them). On the
// desktop a wheel notch or a trackpad pinch is a step of (1 + change of finger distance in pixels /
// 100) about the node's own centre. Pinch, wheel, keys and slider are one zoom: the scale the node
// had when the zoom was first used is the slider's left end (the smallest scale reached since, if
// the frame let the photo shrink further), and every other zoom moves `zoomSlider` to match, so the
// next slider move continues from where the others left the photo.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/input/TwoFingers.h"
#include "platform/reflect/Events.h"

namespace gz {

template <class T>
class TypeInfo;
class VelSlider;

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
    Ref<VelSlider> zoomSlider;  // the slider that shows this zoom (optional)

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
    void pinchAbout(const TwoFingerStep& step);
    // The desktop's mouse wheel and trackpad pinch, in the same unit as a change of finger distance.
    void wheelStep();
    void arrowKeys();
    // Grows the local x and y scale by `fraction` of itself; z stays.
    void growScale(float fraction);
    // The scale the zoom starts from, taken at its first use.
    void takeStartScale();
    // Moves the slider to the scale (and the slider's left end down to a smaller one).
    void syncSlider();
    Vec3 pointerWorld() const;

    TwoFingers fingers;
};

}  // namespace gz
