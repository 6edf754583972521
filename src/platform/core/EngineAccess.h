#pragma once
// The engine's own way into nodes and components: what the loader, the copier, the scene and the
// frame loop do to them that components never should (attach without hooks, adopt a built subtree,
// send activation, start, reclaim). Only the platform's engine code includes this header.

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Node.h"

namespace gz {

class EngineAccess {
public:
    // --- nodes ---
    // Adds a component; with runHooks false no hook runs (the caller runs them once the tree is built).
    static void attach(Node& n, std::unique_ptr<Component> c, bool runHooks = true) {
        n.attach(std::move(c), runHooks);
    }
    // Appends a built subtree without running any hook.
    static void adoptChild(Node& n, std::unique_ptr<Node> child) { n.adoptChild(std::move(child)); }
    // Sets the node's own active flag before any hook runs.
    static void setActiveForLoad(Node& n, bool active) { n.activeSelfForLoad(active); }
    // Recomputes the active-in-hierarchy flags below `n`; with `changed`, collects the components
    // whose active state thereby changes.
    static void refreshHierarchyActive(Node& n, std::vector<Component*>* changed = nullptr) {
        n.refreshHierarchyActive(changed);
    }

    // --- components ---
    static void setEnabledForLoad(Component& c, bool enabled) { c.setEnabledForLoad(enabled); }
    // onActivate / onDeactivate when the active state differs from the one last reported.
    static void syncActivation(Component& c) { c.syncActivation(); }
    static void runStart(Component& c) { c.runStart(); }
};

}  // namespace gz
