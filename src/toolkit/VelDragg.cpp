#include "toolkit/VelDragg.h"

#include "platform/input/TwoFingers.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"
#include "toolkit/VelMouseDelta.h"

namespace gz {

float VelDragg::zOrder = 0;

namespace {
constexpr float kTapTravel = 0.03f;
constexpr float kSlideDecay = 0.95f;
constexpr float kSlideStop = 0.01f;

float decayed(float v) {
    v *= kSlideDecay;
    return (v > -kSlideStop && v < kSlideStop) ? 0.0f : v;
}
}  // namespace

void VelDragg::describe(TypeInfo<VelDragg>& t) {
    t.field("slide", &VelDragg::slide)
        .field("scrolledX", &VelDragg::scrolledX)
        .field("scrolledY", &VelDragg::scrolledY)
        .field("local", &VelDragg::local)
        .field("zOrderControlled", &VelDragg::zOrderControlled)
        .field("limited", &VelDragg::limited)
        .property("propertyLimit", &VelDragg::getPropertyLimit, &VelDragg::setPropertyLimit)
        .field("isActivateEvent", &VelDragg::isActivateEvent)
        .field("activateEvent", &VelDragg::activateEvent)
        .method("init", &VelDragg::init)
        .method("addByOrder", &VelDragg::addByOrder)
        .method("setOnMouseDown", &VelDragg::setOnMouseDown)
        .method("setOnMouseDrag", &VelDragg::setOnMouseDrag)
        .method("setOnMouseUp", &VelDragg::setOnMouseUp);
}

void VelDragg::init() {
    if (isInit) return;
    isInit = true;
    totalSwitch = {};
    currentLimit = {};
    activateLimit = {};
    mouseDelta = node()->get<VelMouseDelta>();
    addByOrder(true);
}

void VelDragg::setCurrentPositionPlusSwitch(Vec3 value) {
    Vec2 d = value.xy();
    totalSwitch += Vec3{d, 0};
    currentLimit += d;
    moveBy(d);
}

void VelDragg::addByOrder(bool isStart) {
    Vec3 p = transform().localPosition();
    float z = p.z;
    if (zOrderControlled) {
        if (isStart && z == 0) {
            zOrder -= kDepthStep;
            z = zOrder;
        } else if (isStart && z < 0) {
            // A depth preset in the scene stays; later fresh depths go in front of it.
            if (z < zOrder) zOrder = z;
        } else if (!isStart && z < 0 && z > zOrder) {
            zOrder -= kDepthStep;
            z = zOrder;
        }
    }
    transform().setLocalPosition({p.x, p.y, z});
}

void VelDragg::setOnMouseDown() {
    activateLimit = {};
    activate = false;
    addByOrder(false);
}

void VelDragg::setOnMouseDrag() {
    // Two fingers zoom or turn what is under them; the first finger alone does not drag it away.
    if (twoFingersDown(engine().input().touches)) {
        slidePower = {};
        return;
    }
    // Scenes give every dragged node a meter; one added after init is picked up here.
    if (!mouseDelta) mouseDelta = node()->get<VelMouseDelta>();
    if (!mouseDelta) return;
    Vec2 d{scrolledX ? mouseDelta->x() : 0.0f, scrolledY ? mouseDelta->y() : 0.0f};

    // The tap detector measures the pointer's travel, not what the limit lets through.
    activateLimit += d;
    if (isActivateEvent) {
        activate = activateLimit.x >= -kTapTravel && activateLimit.x <= kTapTravel && activateLimit.y >= -kTapTravel &&
                   activateLimit.y <= kTapTravel;
    }
    if (limited) {
        d = clampToLimit(d);
        currentLimit += d;
    }
    totalSwitch += Vec3{d, 0};
    moveBy(d);
    slidePower = d;
}

void VelDragg::setOnMouseUp() {
    if (activate) activateEvent.invoke();
    activate = false;
    activateLimit = {};
}

void VelDragg::onFrame() {
    if (!slide) return;
    if (limited) {
        slidePower = clampToLimit(slidePower);
        currentLimit += slidePower;
    }
    totalSwitch += Vec3{slidePower, 0};
    moveBy(slidePower);
    // Per frame, not per second: the glide is as long in frames on every device.
    slidePower = {decayed(slidePower.x), decayed(slidePower.y)};
}

Vec2 VelDragg::clampToLimit(Vec2 d) const {
    const float minX = limit.x, minY = limit.y, maxX = limit.width, maxY = limit.height;
    if (currentLimit.x + d.x < minX)
        d.x = minX - currentLimit.x;
    else if (currentLimit.x + d.x > maxX)
        d.x = maxX - currentLimit.x;
    if (currentLimit.y + d.y < minY)
        d.y = minY - currentLimit.y;
    else if (currentLimit.y + d.y > maxY)
        d.y = maxY - currentLimit.y;
    return d;
}

void VelDragg::moveBy(Vec2 d) {
    if (d.x == 0 && d.y == 0) return;
    transform().translate(Vec3{d, 0}, !local);
}

}  // namespace gz
