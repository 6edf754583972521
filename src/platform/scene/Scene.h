#pragma once
// The scene: the root nodes of the loaded scene plus the nodes kept across loads.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Node.h"

namespace gz {

class Engine;

class Scene final : public NodeHost {
public:
    explicit Scene(Engine& engine) : engine_(engine) {}
    ~Scene();

    std::string name;  // the loaded scene's name

    Engine& engine() const { return engine_; }
    const std::vector<std::unique_ptr<Node>>& roots() const override { return roots_; }
    std::vector<std::unique_ptr<Node>>& rootsMutable() override { return roots_; }
    // A new active root node at the origin.
    Node* createNode(std::string nodeName);
    void adoptRoot(std::unique_ptr<Node> node) override;
    std::unique_ptr<Node> releaseRoot(Node* node) override;
    void queueStart(Component& component) override;
    Scene* asScene() override { return this; }
    // First live root with this name, or a path "Root/Child".
    Node* find(std::string_view path) const;

    // Visits every live node in tree order (pre-order, children in order).
    void forEachNode(const std::function<void(Node&)>& f, bool includeInactive = true) const;

    void noteDestroyed() override { anyDestroyed_ = true; }
    // Frees the memory of everything destroyed since the last call.
    void reclaimDestroyed();
    // Destroys every root that is not kept (scene change).
    void destroyUnkept();
    // Destroys everything (engine shutdown); no hooks.
    void clear();

private:
    Engine& engine_;
    std::vector<std::unique_ptr<Node>> roots_;
    bool anyDestroyed_ = false;
};

}  // namespace gz
