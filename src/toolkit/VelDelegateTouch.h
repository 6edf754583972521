#pragma once
// Relays the five pointer hooks of its node to bound events and to code callbacks: the bound event
// first, then the code slot. Menus assign the slots to feed their container's drag; other code adds
// its own handlers to a slot, keeping those already there.

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"
#include "toolkit/CallbackList.h"

namespace gz {

template <class T>
class TypeInfo;

class VelDelegateTouch : public Component {
public:
    using MouseDelegate = CallbackList<>;

    BoundEvent onMouseDownEvent;
    BoundEvent onMouseDragEvent;
    BoundEvent onMouseUpEvent;
    BoundEvent onMouseEnterEvent;
    BoundEvent onMouseExitEvent;
    // Code slots: `slot = fn` replaces what it holds, `slot += fn` adds after what it holds.
    MouseDelegate onMouseDownDelegate;
    MouseDelegate onMouseDragDelegate;
    MouseDelegate onMouseUpDelegate;
    MouseDelegate onMouseEnterDelegate;
    MouseDelegate onMouseExitDelegate;

    static void describe(TypeInfo<VelDelegateTouch>& t);

    // Also called directly, to emulate a press on this node.
    void onPressBegin() override;
    void onPressDrag() override;
    void onPressEnd() override;
    void onPointerEnter() override;
    void onPointerExit() override;
};

}  // namespace gz
