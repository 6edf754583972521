#include "toolkit/VelActionManager.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void VelActionManager::describe(TypeInfo<VelActionManager>& t) {
    t.field("group", &VelActionManager::group)
        .field("startOnEnable", &VelActionManager::startOnEnable)
        .field("start", &VelActionManager::start)
        .field("repeat", &VelActionManager::repeat)
        .field("onlyParentActions", &VelActionManager::onlyParentActions)
        .field("onEndEvent", &VelActionManager::onEndEvent)
        .method("setStart", &VelActionManager::setStart)
        .method("forceStop", &VelActionManager::forceStop);
}

void VelActionManager::onActivate() {
    if (startOnEnable) start = true;
    step();
}

void VelActionManager::collect() {
    list.clear();
    std::vector<VelActionBase*> found =
        onlyParentActions ? node()->getAll<VelActionBase>() : node()->getAllInChildren<VelActionBase>();
    for (VelActionBase* a : found)
        if (a->group == group) list.emplace_back(a);
}

void VelActionManager::step() {
    if (start && !inAction) {
        collect();
        // Nothing of the group to run (yet): stay requested and look again at the next step,
        // rather than reporting an end that never had a beginning.
        if (list.empty()) return;
        inAction = true;
    }
    if (!start && !inAction) return;
    if (currentAction < 0 || currentAction >= static_cast<int32_t>(list.size())) return;

    // An action destroyed mid-run (its node went) counts as done.
    if (VelActionBase* action = list[currentAction].get()) {
        const bool started = action->getIsStart(), finished = action->getIsFinish();
        if (!started && !finished) {
            action->setIsStart(true);
            return;
        }
        if (!started || !finished) return;  // running, or stopped by someone else: wait
        action->setIsStart(false);
        action->setIsFinish(false);
    }
    if (++currentAction < static_cast<int32_t>(list.size())) return;
    if (repeat) {
        currentAction = 0;
        return;
    }
    finishRun();
}

void VelActionManager::finishRun() {
    start = false;
    inAction = false;
    currentAction = 0;
    onEndEvent.invoke();
}

void VelActionManager::forceStop() {
    start = false;
    inAction = false;
    currentAction = 0;
    for (auto& a : list)
        if (a) a->forceStop();
    list.clear();
}

}  // namespace gz
