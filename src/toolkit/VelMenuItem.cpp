/*
 * Keeps an entry's sprite in step with its selection and detects pictures set by other code.
 * Detection compares the renderer's sprite with previousSprite, which the selection swap also
 * writes, so the entry's own swaps do not count as new pictures. A picture found by the frame step
 * asks the menu for a shared layout, while checkIfSpriteChange() lays out immediately.
 */
#include "toolkit/VelMenuItem.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"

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

// The lookup on the node covers calls made before upkeep() has cached the renderer.
Ref<Sprite> VelMenuItem::sprite() const {
    SpriteRenderer* renderer = spriteRenderer ? spriteRenderer.get() : node()->get<SpriteRenderer>();
    return renderer ? renderer->sprite.value() : Ref<Sprite>();
}

void VelMenuView::updateViewThisFrame(Component& owner) {
    Engine& engine = owner.engine();
    // The first request in a frame records its number and queues the layout; later requests in
    // that frame stop here.
    if (layoutFrame_ == engine.frameCount()) return;
    layoutFrame_ = engine.frameCount();
    engine.routines().wait(&owner, 0, [this] { updateView(); });
}

void VelMenuItem::upkeep() {
    cacheRenderer();
    // The frame's own check: every entry that changed this frame shares one layout.
    auto* menu = dynamic_cast<VelMenuView*>(menuBase.get());
    // This must precede swapForSelection(), which overwrites previousSprite and would hide a new
    // picture from the comparison.
    if (menu && noteSpriteChange()) menu->updateViewThisFrame(*menuBase);
    swapForSelection();
}

void VelMenuItem::cacheRenderer() {
    if (spriteRenderer) return;
    spriteRenderer = node()->getOrAdd<SpriteRenderer>();
}

bool VelMenuItem::noteSpriteChange() {
    if (!spriteRenderer || spriteRenderer->sprite == previousSprite) return false;
    previousSprite = spriteRenderer->sprite;
    // A new picture also becomes the normal look, so deselecting returns to it and not to an older
    // one.
    normalSprite = spriteRenderer->sprite;
    return true;
}

void VelMenuItem::checkIfSpriteChange() {
    auto* menu = dynamic_cast<VelMenuView*>(menuBase.get());
    if (!menu) return;
    if (noteSpriteChange()) menu->updateView();
}

void VelMenuItem::swapForSelection() {
    if (!selectedSprite || !spriteRenderer) return;
    const Ref<Sprite> shown = spriteRenderer->sprite;
    if (selected) {
        if (shown == selectedSprite) return;
        // Saved before the selected sprite replaces it, since this is what deselecting restores.
        normalSprite = shown;
        spriteRenderer->setSprite(selectedSprite);
        // Without this the next check would take the swap for a new picture and make
        // selectedSprite the normal look.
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
