/*
 * Runs a placed sticker: it applies colour, opacity and mirroring to the sprite, copies or removes
 * the item, and writes its state to the store. Changes arrive either through direct calls or
 * through the menus that onFrame polls while the sticker is selected. The opacity, color and
 * flipped fields hold the state that setDataToManager later saves, so code that changes the sprite
 * directly must keep them in step. Copying goes through a store record, from which the container
 * builds the new item.
 */
#include "workspace/StickerItem.h"

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "store/SharedManager.h"
#include "toolkit/VelSlider.h"
#include "workspace/ItemContainer.h"
#include "workspace/LayersMenu.h"
#include "workspace/ScaleAndRotateForSticker.h"
#include "workspace/SubPanelPoll.h"
#include "workspace/Workspace.h"

namespace gz {

void StickerItem::describe(TypeInfo<StickerItem>& t) {
    t.field("itemContainer", &StickerItem::itemContainer)
        .field("name", &StickerItem::name)
        .field("textureName", &StickerItem::textureName)
        .field("itemMenuHeader", &StickerItem::itemMenuHeader)
        .field("itemClosebutton", &StickerItem::itemClosebutton)
        .field("itemFlipButton", &StickerItem::itemFlipButton)
        .field("itemDuplicateButton", &StickerItem::itemDuplicateButton)
        .field("scaleRotateButton", &StickerItem::scaleRotateButton)
        .field("frame", &StickerItem::frame)
        .field("textMenu", &StickerItem::textMenu)
        .field("subMenu", &StickerItem::subMenu)
        .field("subMenuFont", &StickerItem::subMenuFont)
        .field("subMenuFontColor", &StickerItem::subMenuFontColor)
        .field("subMenuFontOpacity", &StickerItem::subMenuFontOpacity)
        .field("stickerMenu", &StickerItem::stickerMenu)
        .field("usgItemMenu", &StickerItem::usgItemMenu)
        .field("layersMenu", &StickerItem::layersMenu)
        .field("stickerColorButton", &StickerItem::stickerColorButton)
        .field("workspace", &StickerItem::workspace)
        .field("sharedManager", &StickerItem::sharedManager)
        .field("isSetStartScale", &StickerItem::isSetStartScale)
        .field("currentColor", &StickerItem::currentColor)
        .field("changeColorEnable", &StickerItem::changeColorEnable)
        .method("setOpacity", &StickerItem::setOpacity)
        .method("setFlip", static_cast<void (StickerItem::*)()>(&StickerItem::setFlip))
        .method("duplicate", &StickerItem::duplicate)
        .method("removeItem", &StickerItem::removeItem)
        .method("setMouseDown", &StickerItem::setMouseDown)
        .method("unselected", &StickerItem::unselected)
        .method("setDataToManager", &StickerItem::setDataToManager);
}

// The cast is unchecked and relies on the Sticker slot holding nothing but StickerItem objects.
StickerItem* StickerItem::itemActive() { return static_cast<StickerItem*>(slot(ItemKind::Sticker)); }

std::vector<Node*> StickerItem::handleNodes() const {
    return {scaleRotateButton.get(), itemClosebutton.get(), itemFlipButton.get(), itemDuplicateButton.get()};
}

// The field is stored before the renderer is looked up, so the value is kept for saving even when
// there is no sprite to fade.
void StickerItem::setOpacity(float o) {
    opacity = o;
    if (SpriteRenderer* r = renderer()) r->setAlpha(o);
}

// The alpha of the given colour is not drawn; the sprite takes the item's own opacity. With
// opacity 0.5, an opaque red is shown as (1, 0, 0, 0.5).
void StickerItem::setColor(Color c) {
    color = c;
    if (SpriteRenderer* r = renderer()) r->setColor({c.r, c.g, c.b, opacity});
}

void StickerItem::setFlip() {
    SpriteRenderer* r = renderer();
    if (!r) return;
    r->setFlipX(!r->flipX);
    // Read back from the renderer rather than toggled separately, so the saved flag matches what
    // is drawn.
    flipped = r->flipX;
}

void StickerItem::setFlip(bool flag) {
    SpriteRenderer* r = renderer();
    if (!r) return;
    r->setFlipX(flag);
    flipped = r->flipX;
}

// Does nothing beyond the log line without a store, container and renderer. The store creates the
// record first, and the look is then copied onto it, because createStickerFromData builds the new
// item from that record.
void StickerItem::duplicate() {
    Log::line("Duplicate");
    SpriteRenderer* r = renderer();
    if (!sharedManager || !itemContainer || !r) return;
    Ref<Picture> picture = r->sprite ? r->sprite->picture() : nullptr;
    StickerItemRecord copy = sharedManager->addStickerItem(textureName, r->sprite, picture, changeColorEnable);
    if (!copy) return;
    copy->color = color;
    copy->opacity = opacity;
    copy->scale = transform().localScale();
    copy->rotation = transform().localRotation();
    // The handle keeps its own running angle and sets the node's rotation from it. Without this
    // total, the first drag on the copy would start from a different angle than the one shown.
    if (auto* handle = node()->get<ScaleAndRotateForSticker>())
        copy->buttonScaleAndRotateTotalRotation = handle->totalRot;
    itemContainer->createStickerFromData(copy);
}

void StickerItem::removeItem() {
    if (sharedManager) sharedManager->removeStickerItem(name);
    // The selection is dropped while the node still exists; after destroy the item can no longer
    // be relied on to do it.
    dropSelectionForRemoval();
    node()->destroy();
}

// Builds a new record from the live node on each call instead of editing a stored one. Parts that
// are absent, such as a handle or button, leave their fields at the record's defaults.
void StickerItem::setDataToManager() {
    if (!sharedManager) return;
    auto record = std::make_shared<StickerItemData>();
    record->name = name;
    record->textureName = textureName;
    record->position = transform().localPosition();
    record->rotation = transform().localRotation();
    record->scale = transform().localScale();
    record->opacity = opacity;
    record->color = color;
    record->currentColor = currentColor;
    if (SpriteRenderer* r = renderer()) {
        record->texture = r->sprite ? r->sprite->picture() : nullptr;
        record->sprite = r->sprite;
    }
    if (auto* handle = node()->get<ScaleAndRotateForSticker>())
        record->buttonScaleAndRotateTotalRotation = handle->totalRot;
    if (scaleRotateButton) {
        // Handle transforms are saved in local space, next to the item's own local position,
        // rotation and scale.
        record->rotateButtonPosition = scaleRotateButton->transform.localPosition();
        record->ratateScaleButtonRotation = scaleRotateButton->transform.localRotation();
        record->rotateScaleButtonScale = scaleRotateButton->transform.localScale();
    }
    record->isSetStartScale = isSetStartScale;
    if (itemClosebutton) record->closeButtonScale = itemClosebutton->transform.localScale();
    if (itemFlipButton) record->flipButtonScale = itemFlipButton->transform.localScale();
    if (itemDuplicateButton) record->duplicateButtonScale = itemDuplicateButton->transform.localScale();
    record->changeColorEnable = changeColorEnable;
    record->flipped = flipped;
    sharedManager->setStickerItemData(name, record);
}

// Only the selected sticker reads the colour menu, so a choice there does not recolour the others.
void StickerItem::pollColor() {
    if (!subMenuFontColor || !isSelected()) return;
    pollNewSelections(subMenuFontColor.get(), currentColor, [&](VelMenuItem& entry) {
        // An entry that yields no swatch colour leaves both the button and the sprite as they are.
        if (!swatchColor(entry, color)) return;
        showColourOnButton(entry);
        // Keeps the alpha the sprite already has, so picking a colour does not undo a fade.
        if (SpriteRenderer* r = renderer()) r->setColor({color.r, color.g, color.b, r->color->a});
    });
}

void StickerItem::pollOpacity() {
    if (!subMenuFontOpacity || !isSelected()) return;
    auto* slider = subMenuFontOpacity->get<VelSlider>();
    // An unchanged slider ends the step here, so the sprite is written only when the value
    // differs. After setOpacity on a selected sticker, a slider still at another value wins on the
    // next frame.
    if (!slider || slider->percent == opacity) return;
    opacity = slider->percent;
    if (SpriteRenderer* r = renderer()) r->setAlpha(opacity);
}

// Both polls test the selection again after the press check, so if that check ends it, the menus
// no longer affect this sticker in the same frame.
void StickerItem::onFrame() {
    backgroundPressCheck();
    pollColor();
    pollOpacity();
}

}  // namespace gz
