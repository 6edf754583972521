#pragma once
// What a node needs from what holds its tree at the top (the scene): the list of root nodes, a note
// that something in it was destroyed, and a queue for components to start in. The scene layer
// implements it, so core never reaches up into the layers built on it.

#include <memory>
#include <vector>

namespace gz {

class Component;
class Node;
class Scene;

class NodeHost {
public:
    virtual const std::vector<std::unique_ptr<Node>>& roots() const = 0;
    virtual std::vector<std::unique_ptr<Node>>& rootsMutable() = 0;
    virtual void adoptRoot(std::unique_ptr<Node> node) = 0;
    virtual std::unique_ptr<Node> releaseRoot(Node* node) = 0;
    virtual void noteDestroyed() = 0;
    // The component became active before it ever started: it starts in the next start phase.
    virtual void queueStart(Component& component) = 0;
    virtual Scene* asScene() = 0;

protected:
    ~NodeHost() = default;
};

}  // namespace gz
