/*
 * Queues a wait of methodDuration seconds per request and invokes methodDurationEvent when it
 * ends.
 */
#include "toolkit/VelMethodHelper.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace gz {

void VelMethodHelper::describe(TypeInfo<VelMethodHelper>& t) {
    t.field("methodDuration", &VelMethodHelper::methodDuration)
        .field("methodDurationEvent", &VelMethodHelper::methodDurationEvent)
        .field("methodEvent", &VelMethodHelper::methodEvent)
        .method("startMethodDuration", &VelMethodHelper::startMethodDuration)
        .method("startMethod", &VelMethodHelper::startMethod);
}

void VelMethodHelper::startMethodDuration() {
    Ref<VelMethodHelper> self(this);
    engine().routines().wait(this, methodDuration, [self] {
        // The component may be gone when the wait ends, so the reference is tested before the
        // event is reached.
        if (self) self->methodDurationEvent.invoke();
    });
}

}  // namespace gz
