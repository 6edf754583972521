/*
 * Keeps `percent` and the handle's position in step, in both directions. Press and drag move the
 * handle and derive `percent` from it; the frame step clamps `percent`, announces a change and
 * places the handle to match. setPercent() runs that same step at once, so its change does not
 * wait for the next frame.
 */
#include "toolkit/VelSlider.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace gz {

void VelSlider::describe(TypeInfo<VelSlider>& t) {
    t.field("handle", &VelSlider::handle)
        .field("percent", &VelSlider::percent)
        .field("max", &VelSlider::max)
        .field("onChangeFloat", &VelSlider::onChangeFloat)
        .method("setPercent", &VelSlider::setPercent);
}

float VelSlider::trackWidth() const { return spriteRenderer ? spriteRenderer->bounds().size.x : 0.0f; }

bool VelSlider::pointerWorld(Vec2& out) const {
    Viewpoint* view = engine().mainView();
    if (!view) return false;
    out = view->screenToWorld(engine().input().pointer).xy();
    return true;
}

void VelSlider::onStart() {
    spriteRenderer = node()->get<SpriteRenderer>();
    Node* h = node()->createChild("Handle");
    h->add<SpriteRenderer>()->setSprite(handle);
    handleObject = h;
    const float w = trackWidth();
    Vec3 hp = h->transform.position();
    // In front of the track; the start value is placed as it is, the first frame clamps it.
    h->transform.setPosition({transform().position().x - w / 2 + w * percent, hp.y, hp.z - 0.01f});
}

void VelSlider::percentFromHandle() {
    const float w = trackWidth();
    if (w <= 0) return;  // a track without a sprite has no positions to map
    // Local x is measured from the track's centre: on a track 4 wide, a handle at 1 gives (1 + 2)
    // / 4 = 0.75.
    percent = (handleObject->transform.localPosition().x + w / 2) / w;
}

void VelSlider::onPressBegin() {
    if (grab || !handleObject) return;
    Vec2 p;
    // Leaving `grab` false here makes the drag steps of this press do nothing.
    if (!pointerWorld(p)) return;
    grab = true;
    touch = oldTouch = p;
    Vec3 hp = handleObject->transform.position();
    // The handle jumps to the pointer unclamped, so `percent` can lie outside 0..1 until
    // frameStep() clamps it.
    handleObject->transform.setPosition({touch.x, hp.y, hp.z});
    percentFromHandle();
}

void VelSlider::onPressDrag() {
    if (!grab || !handleObject) return;
    if (!pointerWorld(touch)) return;
    float d = touch.x - oldTouch.x;
    const float w = trackWidth();
    Vec3 lp = handleObject->transform.localPosition();
    // The step is cut to end at the track's edge: width 4, handle at 1.5 and a step of 1 leave
    // 0.5.
    if (lp.x + d < -w / 2)
        d = -w / 2 - lp.x;
    else if (lp.x + d > w / 2)
        d = w / 2 - lp.x;
    handleObject->transform.setLocalPosition({lp.x + d, lp.y, lp.z});
    oldTouch = touch;
    percentFromHandle();
}

void VelSlider::setPercent(float value) {
    percent = value;
    frameStep();
}

void VelSlider::frameStep() {
    if (!spriteRenderer) return;
    if (percent > 1)
        percent = 1;
    else if (percent < 0)
        percent = 0;
    // lastPercent starts at 0, so a start value of 0 is not announced, while another value within
    // the range is announced by the first step.
    if (percent == lastPercent) return;
    // Stored before the event, so a handler that sets the same value again finds no change and
    // does not recurse.
    lastPercent = percent;
    onChangeFloat.invoke(percent * max);
    if (!handleObject) return;
    const float w = trackWidth();
    Vec3 lp = handleObject->transform.localPosition();
    handleObject->transform.setLocalPosition({w * percent - w / 2, lp.y, lp.z});
}

}  // namespace gz
