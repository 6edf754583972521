#include "toolkit/VelMenuItem.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void VelMenuItem::describe(TypeInfo<VelMenuItem>& t) {
    t.field("menuBase", &VelMenuItem::menuBase)
        .field("id", &VelMenuItem::id)
        .field("path", &VelMenuItem::path)
        .field("selectedSprite", &VelMenuItem::selectedSprite)
        .field("selected", &VelMenuItem::selected)
        .field("isEnable", &VelMenuItem::isEnable)
        .field("itemActivateEvent", &VelMenuItem::itemActivateEvent)
        .field("disableItemActivateEvent", &VelMenuItem::disableItemActivateEvent)
        .method("checkIfSpriteChange", &VelMenuItem::checkIfSpriteChange);
}

void registerMenuItemTypes(TypeRegistry& registry) { registry.add<VelMenuItem, Component>("VelMenuItem"); }

Ref<Sprite> VelMenuItem::sprite() const {
    SpriteRenderer* renderer = spriteRenderer ? spriteRenderer.get() : node()->get<SpriteRenderer>();
    return renderer ? renderer->sprite.value() : Ref<Sprite>();
}

void VelMenuItem::upkeep() {
    cacheRenderer();
    checkIfSpriteChange();
    swapForSelection();
}

void VelMenuItem::cacheRenderer() {
    if (spriteRenderer) return;
    spriteRenderer = node()->getOrAdd<SpriteRenderer>();
}

void VelMenuItem::checkIfSpriteChange() {
    auto* menu = dynamic_cast<VelMenuView*>(menuBase.get());
    if (!menu || !spriteRenderer) return;
    if (spriteRenderer->sprite == previousSprite) return;
    previousSprite = spriteRenderer->sprite;
    normalSprite = spriteRenderer->sprite;
    menu->updateView();
}

void VelMenuItem::swapForSelection() {
    if (!selectedSprite || !spriteRenderer) return;
    const Ref<Sprite> shown = spriteRenderer->sprite;
    if (selected) {
        if (shown == selectedSprite) return;
        normalSprite = shown;
        spriteRenderer->setSprite(selectedSprite);
        previousSprite = selectedSprite;
    } else {
        // Nothing recorded yet and no menu to record it: what it shows is its normal look. An entry
        // of a menu that had no picture before it was selected has none to go back to.
        if (!normalSprite && !menuBase) normalSprite = shown;
        if (shown == normalSprite) return;
        spriteRenderer->setSprite(normalSprite);
        previousSprite = normalSprite;
    }
}

}  // namespace gz
