/*
 * Turns pointer positions into world-space steps: a press sets the starting point, a drag stores
 * the difference from the previous point, and a release clears it.
 */
#include "toolkit/VelMouseDelta.h"

#include <optional>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace gz {

namespace {

std::optional<Vec2> pointerWorld(Engine& engine) {
    Viewpoint* view = engine.mainView();
    if (!view) return std::nullopt;
    return view->screenToWorld(engine.input().pointer).xy();
}

}  // namespace

void VelMouseDelta::describe(TypeInfo<VelMouseDelta>& t) {
    t.method("setOnMouseDown", &VelMouseDelta::setOnMouseDown)
        .method("setOnMouseDrag", &VelMouseDelta::setOnMouseDrag)
        .method("setOnMouseUp", &VelMouseDelta::setOnMouseUp);
}

void VelMouseDelta::setOnMouseDown() {
    auto p = pointerWorld(engine());
    if (!p) return;
    touch = *p;
    // Setting both points makes the first drag step measure from the press: a press at x = 2 and
    // drags at 2.5 and 3.5 give 0.5 and 1.
    oldTouch = *p;
}

void VelMouseDelta::setOnMouseDrag() {
    auto p = pointerWorld(engine());
    if (!p) return;
    touch = *p;
    delta = touch - oldTouch;
    oldTouch = touch;
}

void VelMouseDelta::setOnMouseUp() { delta = {}; }

}  // namespace gz
