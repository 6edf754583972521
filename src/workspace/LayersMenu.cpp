/*
 * While a target is set, every frame rebuilds the depth list and derives from its two ends which
 * button is enabled. A press looks the target up in that list, trades z with the neighbour and
 * empties the list. The list therefore holds from one onFrame to the next move, and a larger local
 * z means farther back.
 */
#include "workspace/LayersMenu.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"
#include "toolkit/VelButton.h"
#include "toolkit/VelDragg.h"
#include "workspace/ItemContainer.h"
#include "workspace/UsgPhotoItem.h"
#include "workspace/WorkspaceItem.h"

namespace gz {

void LayersMenu::describe(TypeInfo<LayersMenu>& t) {
    t.field("buttonUp", &LayersMenu::buttonUp)
        .field("buttonDown", &LayersMenu::buttonDown)
        .field("frame", &LayersMenu::frame)
        .field("buttonLayerOff", &LayersMenu::buttonLayerOff)
        .field("buttonLayerOn", &LayersMenu::buttonLayerOn)
        .field("itemContainer", &LayersMenu::itemContainer)
        .field("usgPhotoItem", &LayersMenu::usgPhotoItem)
        .method("moveUp", &LayersMenu::moveUp)
        .method("moveDown", &LayersMenu::moveDown)
        .method("hide", &LayersMenu::hide)
        .method("show", &LayersMenu::show);
}

void LayersMenu::rebuildOrder() {
    std::vector<VelDragg*> pool;
    if (itemContainer) itemContainer->node()->getAllInChildren<VelDragg>(pool);
    // The container's own node is not an item.
    if (itemContainer)
        if (auto* own = itemContainer->node()->get<VelDragg>()) std::erase(pool, own);
    // The photo joins only while it is active in the hierarchy; the search keeps it from being
    // listed twice when it already sits under the container.
    if (usgPhotoItem && usgPhotoItem->node()->activeInHierarchy())
        if (auto* d = usgPhotoItem->node()->getInChildren<VelDragg>())
            if (std::find(pool.begin(), pool.end(), d) == pool.end()) pool.push_back(d);

    sorting.clear();
    // Repeatedly takes out the largest z: depths 1, 3, 2 come out as 3, 2, 1. The strict
    // comparison keeps items of equal depth in the order they were found.
    while (!pool.empty()) {
        size_t back = 0;
        for (size_t i = 1; i < pool.size(); ++i)
            if (pool[i]->transform().localPosition().z > pool[back]->transform().localPosition().z) back = i;
        sorting.emplace_back(pool[back]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(back));
    }
}

void LayersMenu::onFrame() {
    if (!target) return;
    rebuildOrder();
    if (buttonUp) buttonUp->isEnabled = true;
    if (buttonDown) buttonDown->isEnabled = true;
    if (sorting.empty()) return;
    // A lone item is both front and back of the list, so both buttons go off.
    if (sorting.front()->node() == target.get() && buttonDown) buttonDown->isEnabled = false;
    if (sorting.back()->node() == target.get() && buttonUp) buttonUp->isEnabled = false;
}

void LayersMenu::swapWith(int offset) {
    if (!target || sorting.empty()) return;
    int i = -1;
    for (size_t k = 0; k < sorting.size(); ++k)
        if (sorting[k] && sorting[k]->node() == target.get()) i = static_cast<int>(k);
    // A target that is not in the list, such as a hidden photo, stays where it is.
    if (i < 0) return;
    const int n = i + offset;
    if (n < 0 || n >= static_cast<int>(sorting.size()) || !sorting[n]) return;
    Transform& mine = target->transform;
    Transform& theirs = sorting[n]->transform();
    Vec3 a = mine.localPosition(), b = theirs.localPosition();
    // Only z changes hands; x and y stay with their items.
    std::swap(a.z, b.z);
    mine.setLocalPosition(a);
    theirs.setLocalPosition(b);
    // The order is stale after the swap, so another press waits for the next rebuild.
    sorting.clear();
}

void LayersMenu::moveUp() { swapWith(+1); }
void LayersMenu::moveDown() { swapWith(-1); }

void LayersMenu::hide() {
    setNodeActive(frame, false);
    if (buttonLayerOff) buttonLayerOff->node()->setActive(true);
    if (buttonLayerOn) buttonLayerOn->node()->setActive(false);
}

void LayersMenu::show() {
    setNodeActive(frame, true);
    if (buttonLayerOff) buttonLayerOff->node()->setActive(false);
    if (buttonLayerOn) buttonLayerOn->node()->setActive(true);
}

}  // namespace gz
