/*
 * Advances a running action by frame time, hands subclasses the elapsed fraction and signals the
 * end.
 */
#include "toolkit/VelActionBase.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace gz {

bool VelActionBase::pause = false;

void VelActionBase::describe(TypeInfo<VelActionBase>& t) {
    t.field("group", &VelActionBase::group)
        .field("duration", &VelActionBase::duration)
        .field("endActionEvent", &VelActionBase::endActionEvent)
        .method("setIsStart", &VelActionBase::setIsStart)
        .method("setIsFinish", &VelActionBase::setIsFinish)
        .method("forceStop", &VelActionBase::forceStop);
}

void VelActionBase::setIsStart(bool start) {
    isStart = start;
    captureStartValue();
}

// The flag is raised before the callbacks run, so they already see a finished action. The running
// flag stays set, and VelActionManager waits for both.
void VelActionBase::endAction() {
    isFinish = true;
    endActionDelegateFunc();
    endActionEvent.invoke();
}

void VelActionBase::forceStop() {
    timeCounter = 0;
    isStart = false;
    isFinish = false;
}

void VelActionBase::onFrame() {
    if (!isStart || pause) return;
    timeCounter += engine().deltaTime();
    actionPercentProgress(timeCounter / duration);
    if (timeCounter >= duration) {
        // Cleared before the callbacks; overshoot is dropped, so 1.2 of 1 second restarts at 0.
        timeCounter = 0;
        endAction();
    }
}

}  // namespace gz
