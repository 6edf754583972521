#pragma once
// Scene node: name, active flags, placement, ordered children and components.
//
// Nodes own their children and components. Destroying marks at once (references read none, look-ups
// skip it, no more hooks) and the memory goes at the end of the frame. Activation changes run the
// onActivate / onDeactivate hooks of every component whose state thereby changes, at once.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/NodeHost.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace gz {

class Component;
class Scene;
struct TypeDesc;

class Node : public Object {
public:
    explicit Node(std::string name = "Node");
    ~Node() override;

    std::string name;
    Transform transform{*this};
    // Sorting layer order of renderers below is theirs; a node only carries placement.

    const char* typeName() const override { return "Node"; }

    // Active flags.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Counts the times the node left the active hierarchy; timed routines end when it moves on.
    uint32_t deactivationCount() const { return deactivations_; }
    void setActive(bool active);

    // Tree.
    Node* parent() const { return parent_; }
    Scene* scene() const { return host_ ? host_->asScene() : nullptr; }
    size_t childCount() const { return children_.size(); }
    Node* child(size_t i) const { return children_[i].get(); }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    size_t siblingIndex() const;
    // First live direct child with this name, or none.
    Node* findChild(std::string_view childName) const;
    // A path of child names separated by '/', from this node; none when absent.
    Node* findPath(std::string_view path) const;
    // "Root/Child/Leaf" from the scene root, for messages.
    std::string path() const;
    // Moves the node under `parent` (none: to the scene root), at the end of its children.
    // With keepWorld the world placement is kept, else the local one.
    void setParent(Node* parent, bool keepWorld = true);
    void setSiblingIndex(size_t index);
    // Creates a child node (active, at the local origin).
    Node* createChild(std::string childName);

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && live(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && live(c.get())) out.push_back(t);
        return out;
    }
    // Adds a component: onCreate at once, then onActivate if it is active.
    template <class T>
    T* add() {
        auto* raw = new T();
        attach(std::unique_ptr<Component>(raw));
        return raw;
    }
    template <class T>
    T* getOrAdd() {
        if (T* t = get<T>()) return t;
        return add<T>();
    }
    Component* addByType(const TypeDesc& type);
    Component* getByType(const TypeDesc& type) const;
    // First component in this node or its descendants (depth first, tree order).
    template <class T>
    T* getInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = get<T>()) return t;
        for (auto& ch : children_) {
            if (ch->isDestroyed()) continue;
            if (T* t = ch->getInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    void getAllInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && live(c.get())) out.push_back(t);
        for (auto& ch : children_)
            if (!ch->isDestroyed()) ch->getAllInChildren<T>(out, includeInactive);
    }
    template <class T>
    std::vector<T*> getAllInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        getAllInChildren<T>(out, includeInactive);
        return out;
    }

    // Marks the node and its subtree destroyed (deactivation hooks first); reclaimed at frame end.
    void destroy();
    // Survives scene loads (roots only; a child is first moved to the root).
    bool keepOnLoad() const { return keepOnLoad_; }
    void setKeepOnLoad(bool keep);

    static bool live(const Component* c);

private:
    // The engine's own entry points (loading, copying, the frame loop), reached through
    // EngineAccess so that components see only the surface above.
    friend class EngineAccess;
    friend class Scene;
    friend class Component;
    void attach(std::unique_ptr<Component> c, bool runHooks = true);
    void adoptChild(std::unique_ptr<Node> child);  // loader: appends without hooks
    std::unique_ptr<Node> release(Node* child);
    void reclaimDestroyed();
    bool hasDestroyedParts() const { return destroyedParts_; }
    void setHostRecursive(NodeHost* host);
    void refreshHierarchyActive(std::vector<Component*>* changed);
    void markSubtreeDestroyed();
    // Loader: sets the own flag before any hook runs.
    void activeSelfForLoad(bool active) { activeSelf_ = active; }
    void noteComponentDestroyed();

    Node* parent_ = nullptr;
    NodeHost* host_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool keepOnLoad_ = false;
    bool destroyedParts_ = false;
    uint32_t deactivations_ = 0;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace gz

#include "platform/core/Component.h"
