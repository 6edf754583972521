/*
 * Fires bound events at points of a component's life and offers node operations that those events
 * can call by name. The hiding operations build on hideAllChildren, which works on a copied list,
 * while destroyAllChildren works on the live one.
 */
#include "toolkit/VelGameObjectHelper.h"

#include <vector>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace gz {

void VelGameObjectHelper::describe(TypeInfo<VelGameObjectHelper>& t) {
    t.field("onStartEvent", &VelGameObjectHelper::onStartEvent)
        .field("afterSeconsInvokeStart", &VelGameObjectHelper::afterSeconsInvokeStart)
        .field("onStartAfterSecondsEvent", &VelGameObjectHelper::onStartAfterSecondsEvent)
        .field("onEnableEvent", &VelGameObjectHelper::onEnableEvent)
        .field("onDisableEvent", &VelGameObjectHelper::onDisableEvent)
        .field("onUpdateEvent", &VelGameObjectHelper::onUpdateEvent)
        .method("hideAllChildren", &VelGameObjectHelper::hideAllChildren)
        .method("hideAllChildrenInFirstRow", &VelGameObjectHelper::hideAllChildrenInFirstRow)
        .method("hideWithAllChildren", &VelGameObjectHelper::hideWithAllChildren)
        .method("hideWithAllChildrenInFirstRow", &VelGameObjectHelper::hideWithAllChildrenInFirstRow)
        .method("destroyAllChildren", &VelGameObjectHelper::destroyAllChildren)
        .method("setLocalX", &VelGameObjectHelper::setLocalX)
        .method("setLocalY", &VelGameObjectHelper::setLocalY);
}

void VelGameObjectHelper::onStart() {
    // Runs before the delay is read, so a handler that changes afterSeconsInvokeStart still
    // affects this wait.
    onStartEvent.invoke();
    Ref<VelGameObjectHelper> self(this);
    engine().routines().wait(this, static_cast<float>(afterSeconsInvokeStart), [self] {
        // The component may be destroyed during the wait, so the handle is tested before use.
        if (self) self->onStartAfterSecondsEvent.invoke();
    });
}

void VelGameObjectHelper::hideAllChildren() {
    // A copy: deactivation hooks may reshape the tree.
    std::vector<Ref<Node>> children;
    for (auto& ch : node()->children())
        if (!ch->isDestroyed()) children.emplace_back(ch.get());
    // Hiding one child can destroy a later one, hence the test on each handle.
    for (auto& ch : children)
        if (ch) ch->setActive(false);
}

void VelGameObjectHelper::hideAllChildrenInFirstRow() { hideAllChildren(); }

void VelGameObjectHelper::hideWithAllChildren() {
    // Children get their own inactive flag first, so activating this node again later does not
    // bring them back.
    hideAllChildren();
    node()->setActive(false);
}

void VelGameObjectHelper::hideWithAllChildrenInFirstRow() { hideWithAllChildren(); }

void VelGameObjectHelper::destroyAllChildren() {
    Node* self = node();
    while (self->childCount() > 0) {
        Node* first = self->child(0);
        // Detaching is what ends the loop: destruction waits for the end of the frame, so without
        // it child(0) would stay the same node and the count would never reach 0.
        first->setParent(nullptr);
        first->destroy();
    }
}

void VelGameObjectHelper::setLocalX(float x) {
    // The position is written as a whole, so y and z are read first and passed back unchanged.
    Vec3 p = transform().localPosition();
    transform().setLocalPosition({x, p.y, p.z});
}

void VelGameObjectHelper::setLocalY(float y) {
    Vec3 p = transform().localPosition();
    transform().setLocalPosition({p.x, y, p.z});
}

}  // namespace gz
