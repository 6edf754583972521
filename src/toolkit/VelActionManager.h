#pragma once
// Runs the actions of one group, found on its node (or in its subtree), one after another, once or
// in a loop, then fires `onEndEvent`. The sequence is fixed when a run begins. Each action starts
// from the node's state at that moment, so moves and scales accumulate along the chain.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"
#include "toolkit/VelActionBase.h"

namespace gz {

template <class T>
class TypeInfo;

class VelActionManager : public Component {
public:
    std::string group;
    bool startOnEnable = false;
    bool start = false;
    bool repeat = false;
    bool onlyParentActions = false;
    BoundEvent onEndEvent;

    static void describe(TypeInfo<VelActionManager>& t);

    void setStart(bool value) { start = value; }
    // Stops at once: the node stays where it is, the next start collects the sequence afresh.
    void forceStop();
    int32_t getCurrentActionIndex() const { return currentAction; }

    void onStart() override { step(); }
    void onActivate() override;
    void onDeactivate() override { step(); }
    void onFrame() override { step(); }

private:
    void step();
    void collect();
    void finishRun();

    bool inAction = false;
    std::vector<Ref<VelActionBase>> list;
    int32_t currentAction = 0;
};

}  // namespace gz
