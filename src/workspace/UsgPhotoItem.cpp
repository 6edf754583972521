/*
 * Drives the photo's sprite renderer from the sub-panels and saves the result. Colour, opacity and
 * filter are polled on each frame while the photo is selected, and can also be set directly when a
 * project is restored. The tint and the opacity share the renderer's one colour value: tint
 * changes carry the alpha over, and opacity changes go through setAlpha. The current ids and the
 * opacity are kept here as well, because the polls compare with them or fall back on them and the
 * record is filled from them.
 */
#include "workspace/UsgPhotoItem.h"

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Material.h"
#include "store/SharedManager.h"
#include "toolkit/VelMenuBase.h"
#include "toolkit/VelSlider.h"
#include "workspace/ButtonScaleAndRotateForUsgImageItem.h"
#include "workspace/LayersMenu.h"
#include "workspace/Workspace.h"

namespace gz {

void UsgPhotoItem::describe(TypeInfo<UsgPhotoItem>& t) {
    t.field("workspace", &UsgPhotoItem::workspace)
        .field("sharedManager", &UsgPhotoItem::sharedManager)
        .field("itemMenuHeader", &UsgPhotoItem::itemMenuHeader)
        .field("itemCloseButton", &UsgPhotoItem::itemCloseButton)
        .field("scaleRotateButton", &UsgPhotoItem::scaleRotateButton)
        .field("frame", &UsgPhotoItem::frame)
        .field("textMenu", &UsgPhotoItem::textMenu)
        .field("subMenu", &UsgPhotoItem::subMenu)
        .field("subMenuFont", &UsgPhotoItem::subMenuFont)
        .field("subMenuFontColor", &UsgPhotoItem::subMenuFontColor)
        .field("subMenuFontOpacity", &UsgPhotoItem::subMenuFontOpacity)
        .field("subMenuFilter", &UsgPhotoItem::subMenuFilter)
        .field("stickerMenu", &UsgPhotoItem::stickerMenu)
        .field("usgItemMenu", &UsgPhotoItem::usgItemMenu)
        .field("layersMenu", &UsgPhotoItem::layersMenu)
        .field("firstInit", &UsgPhotoItem::firstInit)
        .field("isSetStartScale", &UsgPhotoItem::isSetStartScale)
        .field("opacity", &UsgPhotoItem::opacity)
        .method("setMouseDown", &UsgPhotoItem::setMouseDown)
        .method("unselected", &UsgPhotoItem::unselected)
        .method("removeItem", &UsgPhotoItem::removeItem)
        .method("setOpacity", &UsgPhotoItem::setOpacity)
        .method("setFilter", &UsgPhotoItem::setFilter)
        .method("setFilterFromEntry", &UsgPhotoItem::setFilterFromEntry)
        .method("reloadOpacity", &UsgPhotoItem::reloadOpacity)
        .method("setDataToManager", &UsgPhotoItem::setDataToManager);
}

const char* UsgPhotoItem::shaderForFilter(const std::string& id) {
    if (id == "normal") return Material::kPlainShader;
    if (id == "1") return "Custom/Multiply";
    if (id == "2") return "Custom/Overlay";
    if (id == "3") return "Custom/Screen";
    if (id == kScanFilter) return "Custom/Scan";
    // Callers take null as "leave the shader alone", so an unknown id does not disturb the
    // picture.
    return nullptr;
}

SpriteRenderer* UsgPhotoItem::renderer() {
    // Found on first use, so the setters also work when they are called before onStart.
    if (!spriteRenderer) spriteRenderer = node()->get<SpriteRenderer>();
    return spriteRenderer.get();
}

void UsgPhotoItem::onStart() { spriteRenderer = node()->get<SpriteRenderer>(); }

void UsgPhotoItem::setOpacity(float o) {
    SpriteRenderer* r = renderer();
    // Kept even when there is no renderer, so setFilter and the saved record still see the value.
    opacity = o;
    if (r) r->setAlpha(o);
}

void UsgPhotoItem::setFilter(std::string id) {
    SpriteRenderer* r = renderer();
    // The id is remembered even without a renderer or a matching shader; getCurrentFilter and the
    // record then report it while the picture keeps its former shader.
    currentFilter = std::move(id);
    if (!r) return;
    if (const char* shader = shaderForFilter(currentFilter)) r->setShader(shader);
    r->setAlpha(opacity);
}

void UsgPhotoItem::restoreColour(const Color& colour, const std::string& id) {
    // An empty id keeps the current colour entry, but the tint is applied all the same.
    if (!id.empty()) currentColor = id;
    if (SpriteRenderer* r = renderer()) r->setColor({colour.r, colour.g, colour.b, r->color->a});
}

// Applies the slider's value to the renderer even when it equals the stored opacity, a case that
// pollOpacity skips.
void UsgPhotoItem::reloadOpacity() {
    if (!subMenuFontOpacity || !isSelected()) return;
    auto* slider = subMenuFontOpacity->get<VelSlider>();
    if (!slider) return;
    opacity = slider->percent;
    setOpacity(opacity);
}

void UsgPhotoItem::onFrame() {
    backgroundPressCheck();
    // Tested after the press check, which may just have dropped the selection; the colour and
    // filter polls make no such test themselves.
    if (!isSelected()) return;
    pollColour();
    pollOpacity();
    pollFilter();
}

void UsgPhotoItem::pollColour() {
    VelMenuBase* menu = menuOf(subMenuFontColor.get());
    SpriteRenderer* r = renderer();
    if (!menu || !r) return;
    auto items = menu->getItems();
    if (!items) return;
    for (VelMenuItem* entry : *items) {
        if (!entry->selected || entry->id == currentColor) continue;
        Log::line(currentColor + " id: " + entry->id);
        // Made current before the colour is read, so an entry without a colour is logged once and
        // not again on each frame. With two entries selected the later one in the menu wins.
        currentColor = entry->id;
        Color c;
        if (swatchColor(*entry, c)) r->setColor({c.r, c.g, c.b, r->color->a});
    }
}

void UsgPhotoItem::pollOpacity() {
    if (!subMenuFontOpacity) return;
    auto* slider = subMenuFontOpacity->get<VelSlider>();
    if (!slider || slider->percent == opacity) return;
    setOpacity(slider->percent);
}

// Unlike the colour poll, this has no test for an unchanged id, so the selected entry's shader is
// set again on each frame. With "1" and "3" both selected, Multiply is set first and then Screen,
// and "3" stays current.
void UsgPhotoItem::pollFilter() {
    VelMenuBase* menu = menuOf(subMenuFilter.get());
    SpriteRenderer* r = renderer();
    if (!menu || !r) return;
    auto items = menu->getItems();
    if (!items) return;
    bool picked = false;
    for (VelMenuItem* entry : *items) {
        if (!entry->selected) continue;
        picked = true;
        currentFilter = entry->id;
        if (const char* shader = shaderForFilter(currentFilter)) r->setShader(shader);
    }
    // The list shows the photo's own mode checked from its first look, not only after a pick.
    if (!picked) menu->selectItemById(currentFilter);
}

// Fills a new photo record from the live transforms and the current ids. There is no name as key,
// since the store takes a single photo record. Without a handle, button or renderer the matching
// fields keep the record's defaults.
void UsgPhotoItem::setDataToManager() {
    if (!sharedManager) return;
    auto rec = std::make_shared<UsgItemData>();
    const Transform& t = transform();
    rec->position = t.localPosition();
    rec->rotation = t.localRotation();
    rec->scale = t.localScale();
    rec->opacity = opacity;
    if (auto* handle = node()->get<ButtonScaleAndRotateForUsgImageItem>())
        rec->buttonScaleAndRotateTotalRotation = handle->totalRot;
    if (scaleRotateButton) {
        rec->rotateButtonPosition = scaleRotateButton->transform.localPosition();
        rec->ratateScaleButtonRotation = scaleRotateButton->transform.localRotation();
        rec->rotateScaleButtonScale = scaleRotateButton->transform.localScale();
    }
    rec->filter = currentFilter;
    rec->isSetStartScale = isSetStartScale;
    // The tint is read back from the renderer, where both the poll and restoreColour put it, and
    // is stored opaque because opacity has its own field.
    if (SpriteRenderer* r = renderer()) rec->color = {r->color->r, r->color->g, r->color->b, 1};
    rec->currentColor = currentColor;
    if (itemCloseButton) {
        rec->closeButtonPositon = itemCloseButton->transform.localPosition();
        rec->closeButtonScale = itemCloseButton->transform.localScale();
    }
    sharedManager->setUsgItemData(rec);
}

}  // namespace gz
