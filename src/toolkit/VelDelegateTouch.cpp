/*
 * Passes each pointer hook on twice and keeps no state between hooks, so code callbacks see
 * whatever the bound event has already changed.
 */
#include "toolkit/VelDelegateTouch.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void VelDelegateTouch::describe(TypeInfo<VelDelegateTouch>& t) {
    // The code slots are not registered here, so they can be filled only from code. Of the hooks,
    // only onPressBegin is registered as a method.
    t.field("onMouseDownEvent", &VelDelegateTouch::onMouseDownEvent)
        .field("onMouseDragEvent", &VelDelegateTouch::onMouseDragEvent)
        .field("onMouseUpEvent", &VelDelegateTouch::onMouseUpEvent)
        .field("onMouseEnterEvent", &VelDelegateTouch::onMouseEnterEvent)
        .field("onMouseExitEvent", &VelDelegateTouch::onMouseExitEvent)
        .method("onPressBegin", &VelDelegateTouch::onPressBegin);
}

void VelDelegateTouch::onPressBegin() {
    onMouseDownEvent.invoke();
    onMouseDownDelegate();
}

void VelDelegateTouch::onPressDrag() {
    onMouseDragEvent.invoke();
    onMouseDragDelegate();
}

void VelDelegateTouch::onPressEnd() {
    onMouseUpEvent.invoke();
    onMouseUpDelegate();
}

void VelDelegateTouch::onPointerEnter() {
    onMouseEnterEvent.invoke();
    onMouseEnterDelegate();
}

void VelDelegateTouch::onPointerExit() {
    onMouseExitEvent.invoke();
    onMouseExitDelegate();
}

}  // namespace gz
