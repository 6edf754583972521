/*
 * Keeps a tree in which each node owns its components and children, while the host owns the nodes
 * without a parent. A change of active state takes two steps: refreshHierarchyActive updates the
 * flags downwards and collects the affected components, then syncActivation runs their hooks
 * against finished flags. Destruction is split too: parts are first only marked, with a flag left
 * on each node up to the root, and reclaimDestroyed later follows those flags to free them.
 */
#include "platform/core/Node.h"

#include <algorithm>


namespace gz {

Node::Node(std::string n) : name(std::move(n)) {}
Node::~Node() = default;

bool Node::live(const Component* c) { return c && !c->isDestroyed(); }

void Node::setActive(bool active) {
    if (activeSelf_ == active || isDestroyed()) return;
    activeSelf_ = active;
    redraw::mark();
    std::vector<Component*> changed;
    refreshHierarchyActive(&changed);
    // Hooks may change the tree again; each component reports only its own current state.
    std::vector<Ref<Component>> refs(changed.begin(), changed.end());
    // A component destroyed by an earlier hook in this loop has an empty reference by now and is
    // skipped.
    for (auto& c : refs)
        if (c) c->syncActivation();
}

void Node::refreshHierarchyActive(std::vector<Component*>* changed) {
    // Reads the parent's stored flag, so parents must be refreshed before their children.
    bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    bool was = activeInHierarchy_;
    activeInHierarchy_ = now;
    if (was && !now) ++deactivations_;
    if (changed && now != was)
        for (auto& c : components_)
            if (!c->isDestroyed() && c->enabled()) changed->push_back(c.get());
    // When collecting, the walk stops at a node whose flag did not flip, since nothing below it
    // can have changed. Without a list it visits the whole subtree, whose flags may not have been
    // worked out yet.
    if (now != was || !changed)
        for (auto& ch : children_) ch->refreshHierarchyActive(changed);
}

size_t Node::siblingIndex() const {
    // A node without a parent is looked up among the host's roots, so it must have a host.
    const auto& list = parent_ ? parent_->children_ : host_->roots();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

Node* Node::findChild(std::string_view childName) const {
    for (auto& ch : children_)
        if (!ch->isDestroyed() && ch->name == childName) return ch.get();
    return nullptr;
}

// For "a/b" the first pass finds child "a" and leaves "b", and the second finds "b" and leaves
// nothing. Empty parts are skipped, so "/a//b" gives the same result and an empty path gives this
// node.
Node* Node::findPath(std::string_view p) const {
    const Node* n = this;
    while (!p.empty() && n) {
        size_t slash = p.find('/');
        std::string_view part = p.substr(0, slash);
        if (!part.empty()) n = n->findChild(part);
        p = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
    }
    return const_cast<Node*>(n);
}

std::string Node::path() const { return parent_ ? parent_->path() + "/" + name : name; }

std::unique_ptr<Node> Node::release(Node* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == child) {
            std::unique_ptr<Node> owned = std::move(*it);
            children_.erase(it);
            owned->parent_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

void Node::setParent(Node* newParent, bool keepWorld) {
    if (newParent == parent_ || newParent == this) return;
    for (Node* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // The world values are read before the move, because afterwards the same local values would be
    // combined with the new parent's.
    Vec3 wp = transform.position();
    Quat wr = transform.rotation();
    Vec3 ws = transform.lossyScale();
    // From here owned is the sole owner of this node until a new list takes it.
    std::unique_ptr<Node> owned = parent_ ? parent_->release(this) : host_->releaseRoot(this);
    if (!owned) return;
    redraw::mark();
    if (newParent) {
        owned->parent_ = newParent;
        newParent->children_.push_back(std::move(owned));
        if (newParent->host_ != host_) setHostRecursive(newParent->host_);
    } else {
        host_->adoptRoot(std::move(owned));
    }
    if (keepWorld) {
        transform.setPosition(wp);
        transform.setRotation(wr);
        transform.setLossyScale(ws);
    }
    std::vector<Component*> changed;
    refreshHierarchyActive(&changed);
    std::vector<Ref<Component>> refs(changed.begin(), changed.end());
    for (auto& c : refs)
        if (c) c->syncActivation();
}

void Node::setSiblingIndex(size_t index) {
    auto& list = parent_ ? parent_->children_ : host_->rootsMutable();
    size_t cur = siblingIndex();
    if (index >= list.size()) index = list.size() - 1;
    if (cur == index) return;
    redraw::mark();
    std::unique_ptr<Node> owned = std::move(list[cur]);
    list.erase(list.begin() + cur);
    // The index is the final position, counted after the removal: moving A to 2 in A, B, C first
    // leaves B, C and then gives B, C, A. An index of 9 was cut to 2 above.
    list.insert(list.begin() + index, std::move(owned));
}

Node* Node::createChild(std::string childName) {
    auto owned = std::make_unique<Node>(std::move(childName));
    Node* raw = owned.get();
    raw->parent_ = this;
    raw->host_ = host_;
    raw->activeInHierarchy_ = activeInHierarchy_;
    children_.push_back(std::move(owned));
    redraw::mark();
    return raw;
}

// Active flags are left as they were; a later refreshHierarchyActive has to bring them in line
// with the new parent.
void Node::adoptChild(std::unique_ptr<Node> child) {
    child->parent_ = this;
    child->setHostRecursive(host_);
    children_.push_back(std::move(child));
    redraw::mark();
}

void Node::setHostRecursive(NodeHost* h) {
    host_ = h;
    for (auto& ch : children_) ch->setHostRecursive(h);
}

void Node::attach(std::unique_ptr<Component> c, bool runHooks) {
    Component* raw = c.get();
    raw->setNode(this);
    components_.push_back(std::move(c));
    redraw::mark();
    if (!runHooks) return;
    // onCreate may destroy the component, so a reference decides whether activation still follows.
    Ref<Component> ref(raw);
    raw->onCreate();
    if (ref) raw->syncActivation();
}

void Node::destroy() {
    if (isDestroyed()) return;
    // Deactivation hooks run while references still resolve, then everything reads none at once.
    if (activeInHierarchy_) {
        // References are gathered before any hook runs, since a hook may alter the tree being
        // walked.
        std::vector<Ref<Component>> active;
        std::vector<Component*> all;
        getAllInChildren<Component>(all, true);
        for (Component* c : all)
            if (c->reportedActive()) active.emplace_back(c);
        for (auto& c : active)
            if (c) c->syncActivationForDestroy();
        // A hook may have destroyed this node already, and that inner call has done the rest.
        if (isDestroyed()) return;
    }
    markSubtreeDestroyed();
    noteComponentDestroyed();
}

void Node::markSubtreeDestroyed() {
    for (auto& c : components_) c->markDestroyedInternal();
    for (auto& ch : children_) ch->markSubtreeDestroyed();
    markDestroyed();
}

void Node::noteComponentDestroyed() {
    redraw::mark();
    // Each ancestor is flagged because reclaimDestroyed turns back at the first node without the
    // flag. Losing a component of c in a/b/c flags c, b and a, and untouched siblings are not
    // searched.
    for (Node* p = this; p; p = p->parent_) p->destroyedParts_ = true;
    if (host_) host_->noteDestroyed();
}

void Node::setKeepOnLoad(bool keep) {
    // Only a node without a parent is kept, so a child first moves to the roots in its present
    // world place. Passing false later does not move it back.
    if (keep && parent_) setParent(nullptr, true);
    keepOnLoad_ = keep;
}

void Node::reclaimDestroyed() {
    if (!destroyedParts_) return;
    destroyedParts_ = false;
    std::erase_if(components_, [](const std::unique_ptr<Component>& c) { return c->isDestroyed(); });
    // Erasing a destroyed child frees its whole subtree, so the loop below visits survivors only.
    std::erase_if(children_, [](const std::unique_ptr<Node>& n) { return n->isDestroyed(); });
    for (auto& ch : children_) ch->reclaimDestroyed();
}

}  // namespace gz
