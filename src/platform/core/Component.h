#pragma once
// Scene component: behaviour attached to one node, driven by the twelve hooks.
//
// Lifecycle: onCreate at once when added, copied or loaded; onActivate when it becomes enabled and
// active in the hierarchy, onDeactivate when that ends (also just before it is destroyed);
// onStart once, in the start phase of the first frame in which it is active, before its first onFrame.

#include <string>

#include "platform/core/Node.h"
#include "platform/core/Object.h"

namespace gz {

struct TypeDesc;
class Engine;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    Node* node() const { return node_; }
    Transform& transform() const { return node_->transform; }
    const std::string& nodeName() const { return node_->name; }
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && node_ && node_->activeInHierarchy() && !isDestroyed(); }
    bool started() const { return started_; }

    // Marks this component destroyed; reclaimed at the end of the frame.
    void destroy();

    // Reflected type (registered types only; nullptr otherwise).
    const TypeDesc* type() const;
    const char* typeName() const override;

    // Order of pointer hooks among components of one node: lower first (stable otherwise).
    virtual int pointerHookOrder() const { return 0; }

    // Hooks.
    virtual void onCreate() {}
    virtual void onStart() {}
    virtual void onActivate() {}
    virtual void onDeactivate() {}
    virtual void onFrame() {}
    virtual void onPressBegin() {}
    virtual void onPressDrag() {}
    virtual void onPressEnd() {}
    virtual void onPointerEnter() {}
    virtual void onPointerExit() {}
    virtual void onAfterRender() {}
    virtual void onQuit() {}

private:
    // The engine's own entry points, reached through EngineAccess (and by the node that holds it).
    friend class EngineAccess;
    friend class Node;
    void setNode(Node* n) { node_ = n; }
    void setEnabledForLoad(bool e) { enabled_ = e; }
    // Sends onActivate / onDeactivate when the active state differs from the one last reported.
    void syncActivation();
    // Destruction: onDeactivate if it was reported active, and never again.
    void syncActivationForDestroy();
    void runStart();
    bool reportedActive() const { return reportedActive_; }
    void markDestroyedInternal() { markDestroyed(); }

    Node* node_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool reportedActive_ = false;
};

}  // namespace gz
