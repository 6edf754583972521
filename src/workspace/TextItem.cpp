/*
 * Keeps a text's look in step with the sub-panels and saves it on request. While the item is
 * selected, each frame compares the panels' entries and slider with currentFont, currentColor and
 * opacity, and applies what differs to the text label. Fonts and colours also go to the
 * placeholder labels, whose colour is adjusted to the luminance behind the text. Those same three
 * fields, with the transforms and the font, fill the record that setDataToManager hands to the
 * store.
 */
#include "workspace/TextItem.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"

#include <filesystem>

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/LayoutRect.h"
#include "platform/render/TextInput.h"
#include "store/SharedManager.h"
#include "toolkit/VelMenuItem.h"
#include "toolkit/VelSlider.h"
#include "workspace/LayersMenu.h"
#include "workspace/ScaleAndRotate.h"
#include "workspace/SetWidthByText.h"
#include "workspace/SubPanelPoll.h"
#include "workspace/Workspace.h"

namespace gz {

void TextItem::describe(TypeInfo<TextItem>& t) {
    t.field("name", &TextItem::name)
        .field("fonts", &TextItem::fonts)
        .field("placeHolder", &TextItem::placeHolder)
        .field("text", &TextItem::text)
        .field("currentFont", &TextItem::currentFont)
        .field("currentColor", &TextItem::currentColor)
        .field("opacity", &TextItem::opacity)
        .field("itemMenuHeader", &TextItem::itemMenuHeader)
        .field("itemCloseButton", &TextItem::itemCloseButton)
        .field("scaleRotateButton", &TextItem::scaleRotateButton)
        .field("frame", &TextItem::frame)
        .field("textMenu", &TextItem::textMenu)
        .field("subMenu", &TextItem::subMenu)
        .field("subMenuFont", &TextItem::subMenuFont)
        .field("subMenuFontColor", &TextItem::subMenuFontColor)
        .field("subMenuFontOpacity", &TextItem::subMenuFontOpacity)
        .field("stickerMenu", &TextItem::stickerMenu)
        .field("usgItemMenu", &TextItem::usgItemMenu)
        .field("layersMenu", &TextItem::layersMenu)
        .field("workspace", &TextItem::workspace)
        .field("sharedManager", &TextItem::sharedManager)
        .field("fontColor", &TextItem::fontColor)
        .field("font", &TextItem::font)
        .method("setOpacity", &TextItem::setOpacity)
        .method("removeItem", &TextItem::removeItem)
        .method("setMouseDown", &TextItem::setMouseDown)
        .method("unselected", &TextItem::unselected)
        .method("setDataToManager", &TextItem::setDataToManager);
}

// The unchecked cast relies on the Text slot holding nothing but TextItems.
TextItem* TextItem::itemActive() { return static_cast<TextItem*>(slot(ItemKind::Text)); }

// A font at fonts/arial.ttf gets the id "arial", which is what menu entry ids are compared with.
std::string TextItem::fontName(const Font& f) { return std::filesystem::path(f.path()).stem().string(); }

std::vector<TextLabel*> TextItem::placeholderLabels() const {
    if (!placeHolder) return {};
    Node* group = placeHolder->node()->parent();
    // The placeholder's language siblings (one shows, by the language switch) follow it.
    if (!group || group == node()) return {placeHolder.get()};
    std::vector<TextLabel*> out;
    for (const auto& sibling : group->children())
        if (auto* l = sibling->get<TextLabel>(); l && !sibling->isDestroyed()) out.push_back(l);
    return out;
}

void TextItem::onStart() {
    setWidthByText = node()->get<SetWidthByText>();
    // Enter ends the edit with a visible change: the item lets go of its handles and outline, and
    // a tap on the text edits it again.
    if (auto* input = node()->get<TextInput>()) {
        Ref<TextItem> self(this);
        input->onEndEdit.listeners.push_back([self](const std::string&) {
            // An edit that ends while Enter is not down keeps the item selected. The reference is
            // tested first because the listener is stored in the input field and runs later.
            if (self && self->isSelected() && self->engine().input().keyDown(Key::Enter)) self->unselected();
        });
    }
}

// A colour stays as it is, at half alpha, when its weighted lightness is at least 0.4 away from
// the backdrop or the backdrop is unknown (negative). White on a backdrop of 0.8 is 0.2 away, so
// it becomes the 0.15 grey; a mid grey of 0.5 on 0.3 becomes the 0.85 grey.
Color TextItem::placeholderColor(const Color& c) const {
    constexpr float kAlpha = 0.5f;
    if (backdropLuminance < 0) return {c.r, c.g, c.b, kAlpha};
    const float own = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    if (std::abs(own - backdropLuminance) >= 0.4f) return {c.r, c.g, c.b, kAlpha};
    // Too close to the scan: light grey on a dark scan, dark grey on a light one, more opaque.
    const float shade = backdropLuminance < 0.5f ? 0.85f : 0.15f;
    return {shade, shade, shade, 0.8f};
}

void TextItem::setBackdropLuminance(float luminance) {
    backdropLuminance = luminance;
    // fontColor starts with alpha 0, which here means no colour has been set yet; the text label's
    // colour stands in, or without a text label the placeholder's own.
    for (TextLabel* l : placeholderLabels()) l->setColor(placeholderColor(fontColor.a > 0 ? fontColor : text ? text->color : l->color));
}

namespace {

// Light on a dark scan, dark on a light one: the swatches a new text chooses between, with the
// colours their discs are drawn in (used when the colour panel is not there to ask).
struct DefaultSwatch {
    const char* id;
    Color fallback;
};
constexpr DefaultSwatch kLightSwatch{"color1", {1, 1, 1, 1}};
constexpr DefaultSwatch kDarkSwatch{"color2", {20 / 255.0f, 20 / 255.0f, 24 / 255.0f, 1}};

// The standard sRGB decoding curve: contrast has to be taken on linear light, not on the coded
// values.
float linear(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }

// Contrast ratio of two colours given as gamma-coded lightness (0 black .. 1 white).
float contrast(float a, float b) {
    // The 0.05 added to both sides keeps the divisor above zero for black and limits the ratio to
    // 1.05 / 0.05 = 21.
    const float la = linear(a) + 0.05f, lb = linear(b) + 0.05f;
    return std::max(la, lb) / std::min(la, lb);
}

float lightness(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

}  // namespace

// Compares the contrast of both swatches with the backdrop instead of splitting at half lightness.
// With the fallback colours, a backdrop of 0.5 gives about 4.0 for light and 4.6 for dark, so dark
// is taken; at 0.4 it is about 5.7 against 3.2 and light is taken. A tie goes to dark, and an
// unknown backdrop changes nothing.
void TextItem::takeReadableColour() {
    if (backdropLuminance < 0) return;
    auto colourOf = [&](const DefaultSwatch& s) {
        Color c = s.fallback;
        if (subMenuFontColor)
            for (VelMenuItem* e : subMenuFontColor->getAllInChildren<VelMenuItem>(true))
                if (e->id == s.id && swatchColor(*e, c)) break;
        return c;
    };
    const Color light = colourOf(kLightSwatch), dark = colourOf(kDarkSwatch);
    const bool useLight = contrast(lightness(light), backdropLuminance) > contrast(lightness(dark), backdropLuminance);
    // Setting the id along with the colour keeps pollColor from taking this swatch for a new
    // selection.
    currentColor = useLight ? kLightSwatch.id : kDarkSwatch.id;
    setColor(useLight ? light : dark);
}

void TextItem::setOpacity(float o) {
    fontColor = {fontColor.r, fontColor.g, fontColor.b, o};
    opacity = o;
    if (text) text->setColor(fontColor);
}

void TextItem::setColor(Color c) {
    // The alpha comes from the opacity field, so set opacity before the colour when restoring
    // both, or call setOpacity afterwards.
    fontColor = {c.r, c.g, c.b, opacity};
    if (text) text->setColor(fontColor);
    for (TextLabel* l : placeholderLabels()) l->setColor(placeholderColor(c));
}

void TextItem::applyFont(const Ref<Font>& f) {
    if (text) text->setFont(f);
    for (TextLabel* l : placeholderLabels()) l->setFont(f);
    // Looked up again here so that a font applied before onStart still reaches the width
    // component.
    setWidthByText = node()->get<SetWidthByText>();
    if (setWidthByText) setWidthByText->font = f;
    font = f;
}

// A null font keeps the present one. currentFont is not touched, so a caller that restores an item
// has to set the id itself.
void TextItem::setFont(Ref<Font> f) {
    if (!f) return;
    applyFont(f);
}

void TextItem::removeItem() {
    // The store finds the record by name, so it is removed and the selection let go while the item
    // still exists; destroying the node comes last.
    if (sharedManager) sharedManager->removeTextItem(name);
    dropSelectionForRemoval();
    node()->destroy();
}

void TextItem::setDataToManager() {
    if (!sharedManager) return;
    // A new record is built for each call and stored under the item's name. Parts that are absent,
    // such as the handle or a button, leave their fields at the record's defaults.
    auto record = std::make_shared<TextItemData>();
    record->name = name;
    record->position = transform().localPosition();
    record->rotation = transform().localRotation();
    record->scale = transform().localScale();
    if (auto* rect = node()->get<LayoutRect>()) record->size = rect->size();
    if (text) record->text = text->text;
    record->currentFont = currentFont;
    record->currentColor = currentColor;
    // The colour is stored opaque because the opacity has a field of its own.
    record->color = {fontColor.r, fontColor.g, fontColor.b, 1};
    record->font = font;
    if (auto* handle = node()->get<ScaleAndRotate>()) record->buttonScaleAndRotateTotalRotation = handle->totalRot;
    record->opacity = opacity;
    if (scaleRotateButton) record->rotateScaleButtonScale = scaleRotateButton->transform.localScale();
    if (itemCloseButton) record->closeButtonScale = itemCloseButton->transform.localScale();
    sharedManager->setTextItemData(name, record);
}

void TextItem::pollFont() {
    if (!subMenuFont || !isSelected()) return;
    // The poll makes the id current before this callback runs, so an id that matches no font keeps
    // the old font and is not tried again on the next frame.
    pollNewSelections(subMenuFont.get(), currentFont, [&](VelMenuItem& entry) {
        for (const Ref<Font>& f : fonts)
            if (f && fontName(*f) == entry.id) {
                applyFont(f);
                return;
            }
    });
}

void TextItem::pollColor() {
    if (!subMenuFontColor || !isSelected()) return;
    pollNewSelections(subMenuFontColor.get(), currentColor, [&](VelMenuItem& entry) {
        Color c;
        if (!swatchColor(entry, c)) return;
        showColourOnButton(entry);
        fontColor = c;
        // The label's present alpha is kept, so picking a colour does not undo the opacity.
        if (text) text->setColor({c.r, c.g, c.b, text->color.a});
        for (TextLabel* l : placeholderLabels()) l->setColor(placeholderColor(c));
    });
}

void TextItem::pollOpacity() {
    if (!subMenuFontOpacity || !isSelected()) return;
    auto* slider = subMenuFontOpacity->get<VelSlider>();
    // The exact float comparison works because opacity is a copy of the slider's value once it has
    // been taken over.
    if (!slider || slider->percent == opacity) return;
    opacity = slider->percent;
    if (text) text->setAlpha(opacity);
}

void TextItem::onFrame() {
    // Runs before the polls, so if it drops the selection, they already skip this item in the same
    // frame.
    backgroundPressCheck();
    pollFont();
    pollColor();
    pollOpacity();
}

}  // namespace gz
