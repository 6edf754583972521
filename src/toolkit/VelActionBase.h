#pragma once
// A timed action: changes one property of its node over `duration` seconds, linearly. A
// VelActionManager runs the actions of a group one after another; an action left running on its
// own starts over from its captured start value after each end.

#include <string>

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"
#include "toolkit/CallbackList.h"

namespace gz {

template <class T>
class TypeInfo;

class VelActionBase : public Component {
public:
    using ActionDelegate = CallbackList<>;

    std::string group;
    float duration = 1;
    // While set no action of the app advances.
    static bool pause;
    ActionDelegate endActionDelegateFunc;
    BoundEvent endActionEvent;

    static void describe(TypeInfo<VelActionBase>& t);

    // Sets the running flag and captures the start value, also when stopping.
    virtual void setIsStart(bool start);
    // `percent` is not clamped: the last step of a run may pass more than 1.
    virtual void actionPercentProgress(float percent) { (void)percent; }
    // Subclasses write their exact end value first, then run this.
    virtual void endAction();

    bool getIsStart() const { return isStart; }
    void setIsFinish(bool finish) { isFinish = finish; }
    bool getIsFinish() const { return isFinish; }
    // Stops without touching the node: it stays where the action left it.
    void forceStop();

    void onStart() override { captureStartValue(); }
    void onFrame() override;

protected:
    virtual void captureStartValue() {}

private:
    float timeCounter = 0;
    bool isStart = false;
    bool isFinish = false;
};

}  // namespace gz
