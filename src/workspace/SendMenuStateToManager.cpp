/*
 * Copies a menu's scroll offset between its VelDragg and the shared store, keyed by menuId. The
 * offset is restored at start and saved only when sendStateToManager is called.
 */
#include "workspace/SendMenuStateToManager.h"

#include "platform/reflect/TypeRegistry.h"
#include "toolkit/VelDragg.h"

namespace gz {

void SendMenuStateToManager::describe(TypeInfo<SendMenuStateToManager>& t) {
    t.field("sharedManager", &SendMenuStateToManager::sharedManager)
        .field("menuId", &SendMenuStateToManager::menuId)
        .method("sendStateToManager", &SendMenuStateToManager::sendStateToManager)
        .method("resetStateInManager", &SendMenuStateToManager::resetStateInManager);
}

void SendMenuStateToManager::onStart() {
    dragg = node()->get<VelDragg>();
    if (!dragg) return;
    // Runs before the stored offset is applied to the same object.
    dragg->init();
    const Vec3 state = sharedManager ? sharedManager->getStickerMenuState(menuId) : Vec3{};
    dragg->setCurrentPositionPlusSwitch(state);
}

void SendMenuStateToManager::sendStateToManager() {
    if (!sharedManager || !dragg) return;
    sharedManager->addStickerMenuState(menuId, dragg->getTotalSwitch());
}

// Stores a zero offset without moving the menu, so it shows at the next start.
void SendMenuStateToManager::resetStateInManager() {
    if (!sharedManager) return;
    sharedManager->addStickerMenuState(menuId, Vec3{});
}

}  // namespace gz
