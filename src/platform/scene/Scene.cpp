/*
 * Owns the root nodes and moves whole trees into and out of the list. Destruction has two steps: a
 * destroyed node first stays in place, marked, and reclaimDestroyed frees it later. Lookups and
 * walks therefore have to skip marked nodes.
 */
#include "platform/scene/Scene.h"

#include "platform/scene/Engine.h"

namespace gz {

Scene::~Scene() { clear(); }

void Scene::queueStart(Component& component) { engine_.queueStart(&component); }

Node* Scene::createNode(std::string nodeName) {
    auto n = std::make_unique<Node>(std::move(nodeName));
    Node* raw = n.get();
    adoptRoot(std::move(n));
    return raw;
}

void Scene::adoptRoot(std::unique_ptr<Node> node) {
    node->parent_ = nullptr;
    node->setHostRecursive(this);
    roots_.push_back(std::move(node));
    redraw::mark();
}

std::unique_ptr<Node> Scene::releaseRoot(Node* node) {
    for (auto it = roots_.begin(); it != roots_.end(); ++it)
        if (it->get() == node) {
            std::unique_ptr<Node> owned = std::move(*it);
            roots_.erase(it);
            return owned;
        }
    return nullptr;
}

// Splits at the first slash: "Root/Child/Leaf" looks for the root "Root" and hands it
// "Child/Leaf". Only the first live root of that name is searched, even when a later one has the
// child.
Node* Scene::find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->isDestroyed() || r->name != first) continue;
        if (slash == std::string_view::npos) return r.get();
        return r->findPath(path.substr(slash + 1));
    }
    return nullptr;
}

static void visit(Node& n, const std::function<void(Node&)>& f, bool includeInactive) {
    if (n.isDestroyed() || (!includeInactive && !n.activeInHierarchy())) return;
    f(n);
    for (size_t i = 0; i < n.childCount(); ++i) visit(*n.child(i), f, includeInactive);
}

void Scene::forEachNode(const std::function<void(Node&)>& f, bool includeInactive) const {
    // By index, because the callback may add roots and so move the vector's storage; roots
    // appended meanwhile are visited too.
    for (size_t i = 0; i < roots_.size(); ++i) visit(*roots_[i], f, includeInactive);
}

void Scene::reclaimDestroyed() {
    if (!anyDestroyed_) return;
    // Cleared before the erase, so a destruction noted while nodes are being freed stays recorded
    // for the next call.
    anyDestroyed_ = false;
    std::erase_if(roots_, [](const std::unique_ptr<Node>& n) { return n->isDestroyed(); });
    for (auto& r : roots_) r->reclaimDestroyed();
}

void Scene::destroyUnkept() {
    // Gathered first so that destroy() is not called during a walk of roots_; the Ref check passes
    // over a root already gone by its turn.
    std::vector<Ref<Node>> doomed;
    for (auto& r : roots_)
        if (!r->keepOnLoad()) doomed.emplace_back(r.get());
    for (auto& n : doomed)
        if (n) n->destroy();
    reclaimDestroyed();
}

void Scene::clear() {
    for (auto& r : roots_) r->markSubtreeDestroyed();
    roots_.clear();
}

}  // namespace gz
