#pragma once
// Starts the managers of a named group among those on its node (or in its subtree).

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "toolkit/VelActionManager.h"

namespace gz {

template <class T>
class TypeInfo;

class VelActionManagerSelector : public Component {
public:
    bool alsoChildren = false;

    static void describe(TypeInfo<VelActionManagerSelector>& t);

    // Sets `start` on every cached manager of this group; they begin at their next step.
    void startManager(std::string group);

    void onStart() override { cacheManagers(); }

private:
    void cacheManagers();

    std::vector<Ref<VelActionManager>> managers;
    bool cached = false;
};

}  // namespace gz
