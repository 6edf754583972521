#include "toolkit/VelActionManagerSelector.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void VelActionManagerSelector::describe(TypeInfo<VelActionManagerSelector>& t) {
    t.field("alsoChildren", &VelActionManagerSelector::alsoChildren)
        .method("startManager", &VelActionManagerSelector::startManager);
}

void VelActionManagerSelector::cacheManagers() {
    cached = true;
    managers.clear();
    std::vector<VelActionManager*> found =
        alsoChildren ? node()->getAllInChildren<VelActionManager>(true) : node()->getAll<VelActionManager>();
    for (VelActionManager* m : found) managers.emplace_back(m);
}

void VelActionManagerSelector::startManager(std::string group) {
    // A call bound to an event that fires before this selector's first frame caches at once.
    if (!cached) cacheManagers();
    for (auto& m : managers)
        if (m && m->group == group) m->start = true;
}

}  // namespace gz
