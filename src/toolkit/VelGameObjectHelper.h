#pragma once
// Lifecycle events for scene wiring (start, a start delayed by whole seconds, enable, disable,
// every frame) and operations that hide, destroy or move nodes.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"

namespace gz {

template <class T>
class TypeInfo;

class VelGameObjectHelper : public Component {
public:
    BoundEvent onStartEvent;
    int32_t afterSeconsInvokeStart = 1;  // whole seconds
    BoundEvent onStartAfterSecondsEvent;
    BoundEvent onEnableEvent;
    BoundEvent onDisableEvent;
    BoundEvent onUpdateEvent;

    static void describe(TypeInfo<VelGameObjectHelper>& t);

    // Both deactivate every direct child; grandchildren keep their own flags.
    void hideAllChildren();
    void hideAllChildrenInFirstRow();
    // The same, then the node itself.
    void hideWithAllChildren();
    void hideWithAllChildrenInFirstRow();
    // The child count drops at once; the nodes go at the end of the frame.
    void destroyAllChildren();
    void setLocalX(float x);
    void setLocalY(float y);

    void onStart() override;
    void onActivate() override { onEnableEvent.invoke(); }
    void onDeactivate() override { onDisableEvent.invoke(); }
    void onFrame() override { onUpdateEvent.invoke(); }
};

}  // namespace gz
