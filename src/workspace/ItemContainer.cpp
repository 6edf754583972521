/*
 * Builds the workspace's text, sticker and photo items from store records and writes their state
 * back. At start it restores texts and stickers by copying inactive templates; the photo is one
 * scene node, set up from onFrame() once a cut-out exists. Building follows a fixed order: hand
 * over the menus, apply the record's look, measure the unscaled item, apply its rotation and
 * scale, then re-attach the handles. New texts and stickers are registered in the store where
 * there is one, and selection is read from the slots shared through WorkspaceItem.
 */
#include "workspace/ItemContainer.h"

#include <algorithm>
#include <cmath>

#include "workspace/SetWidthByText.h"

#include <sstream>
#include <vector>

#include "framing/ScaleProportionallyImageToScreen.h"
#include "platform/core/Log.h"
#include "platform/input/BoxCollider.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/LayoutRect.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextInput.h"
#include "platform/scene/Instantiate.h"
#include "store/SharedManager.h"
#include "toolkit/VelMenuItem.h"
#include "workspace/ButtonScaleAndRotateForUsgImageItem.h"
#include "workspace/CloseForItem.h"
#include "workspace/ColorForSticker.h"
#include "workspace/DuplicateForItem.h"
#include "workspace/FlipForItem.h"
#include "workspace/FrameForSticker.h"
#include "workspace/FrameObject.h"
#include "workspace/LayersMenu.h"
#include "workspace/ScaleAndRotate.h"
#include "workspace/ScaleAndRotateForSticker.h"
#include "workspace/StickerItem.h"
#include "workspace/TextItem.h"
#include "workspace/UsgPhotoItem.h"
#include "workspace/Workspace.h"

namespace gz {

// Highest number used in a text name so far. It is static, so it keeps counting when a container
// is built again, and restoreText() raises it to cover stored names.
int32_t ItemContainer::textCounter = 0;

void ItemContainer::describe(TypeInfo<ItemContainer>& t) {
    t.field("sharedManager", &ItemContainer::sharedManager)
        .field("stickerItemTemplate", &ItemContainer::stickerItemTemplate)
        .field("textItemTemplate", &ItemContainer::textItemTemplate)
        .field("usgImageItem", &ItemContainer::usgImageItem)
        .field("itemMenuHeader", &ItemContainer::itemMenuHeader)
        .field("textMenu", &ItemContainer::textMenu)
        .field("submenu", &ItemContainer::submenu)
        .field("subMenuFont", &ItemContainer::subMenuFont)
        .field("subMenuColor", &ItemContainer::subMenuColor)
        .field("subMenuOpacity", &ItemContainer::subMenuOpacity)
        .field("subMenuFilter", &ItemContainer::subMenuFilter)
        .field("stickerColorButton", &ItemContainer::stickerColorButton)
        .field("layersMenu", &ItemContainer::layersMenu)
        .field("stickerMenu", &ItemContainer::stickerMenu)
        .field("usgItemMenu", &ItemContainer::usgItemMenu)
        .field("workspace", &ItemContainer::workspace)
        .field("templateRenderer", &ItemContainer::templateRenderer)
        .method("sendAllItemDataToManager", &ItemContainer::sendAllItemDataToManager)
        .method("addTextItem", &ItemContainer::addTextItem)
        .method("addSticker", &ItemContainer::addSticker)
        .method("setBaseParameterForUsgImageItem", &ItemContainer::setBaseParameterForUsgImageItem)
        .method("unselectAllItem", &ItemContainer::unselectAllItem)
        .method("removeSelectedItem", &ItemContainer::removeSelectedItem);
}

namespace {

// A quaternion of four zeros is no rotation at all, so the restoring methods take it as "none
// stored" and leave the copy's own rotation alone.
bool allZero(const Quat& q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0; }

// A colourable sticker is named with a third part "1"; a name of fewer parts never is.
bool colourableName(const std::string& textureName) {
    // "cat_12_1" splits into "cat", "12" and "1" and is colourable; "cat_1" has two parts and is
    // not. Parts after the third are ignored.
    std::vector<std::string> parts;
    std::stringstream in(textureName);
    for (std::string part; std::getline(in, part, '_');) parts.push_back(part);
    return parts.size() >= 3 && parts[2] == "1";
}

}  // namespace

bool ItemContainer::isColourableTextureName(const std::string& textureName) { return colourableName(textureName); }

// Gives an item the scene's shared menus, which a template copy gets from here. What only one kind
// uses, such as the photo's filter menu or the sticker's colour button, is set by the caller.
void ItemContainer::handOver(WorkspaceItem& item) const {
    item.itemMenuHeader = itemMenuHeader;
    item.textMenu = textMenu;
    item.subMenu = submenu;
    item.subMenuFont = subMenuFont;
    item.subMenuFontColor = subMenuColor;
    item.subMenuFontOpacity = subMenuOpacity;
    item.stickerMenu = stickerMenu;
    item.usgItemMenu = usgItemMenu;
    item.layersMenu = layersMenu;
    item.workspace = workspace;
}

// Returns null without a template, which callers must check. The copy becomes a child of this
// node, which is how sendAllItemDataToManager() and placeNewText() find it again.
Node* ItemContainer::copyTemplate(const Ref<Node>& source, const std::string& name) {
    if (!source) return nullptr;
    Node* copy = instantiate(*source, nullptr);
    copy->name = name;
    copy->setParent(node(), true);
    // Templates wait inactive in the scene; their copies are live items.
    copy->setActive(true);
    return copy;
}

void ItemContainer::onStart() {
    if (!sharedManager) return;
    // The project file takes the items' state as it is now, not only when the workspace is left.
    if (Manager* store = sharedManager->manager.get()) {
        Ref<ItemContainer> self(this);
        // The callback tests its captured reference on each call, so a container that is gone by
        // then is skipped.
        store->project.addContributor("workspace items", [self] {
            if (self) self->sendAllItemDataToManager();
        });
    }
    // Copies: building an item may add or replace records while we walk the tables.
    const auto texts = sharedManager->getTextItemDataList();
    for (const auto& [key, record] : texts)
        if (record) restoreText(record);
    const auto stickers = sharedManager->getStickerItemDataList();
    for (const auto& [key, record] : stickers)
        if (record) createStickerFromData(record);
}

// Rebuilds one text from its record. A missing template or component ends the work early, and
// optional parts such as the outline or the input field are skipped one by one.
void ItemContainer::restoreText(const TextItemRecord& rec) {
    // Names read back from the project file count too, so a new text never takes an old one's name.
    if (rec->name.rfind("TextItem", 0) == 0) {
        // "TextItem12" yields 12, while "TextItem" or "TextItemA" is ignored. At most eight digits
        // are accepted, so std::stoi cannot overflow a 32-bit number.
        const std::string digits = rec->name.substr(8);
        if (!digits.empty() && digits.size() < 9 && digits.find_first_not_of("0123456789") == std::string::npos)
            textCounter = std::max(textCounter, static_cast<int32_t>(std::stoi(digits)));
    }
    Node* n = copyTemplate(textItemTemplate, rec->name);
    if (!n) return;
    auto* item = n->get<TextItem>();
    if (!item) return;
    handOver(*item);
    item->currentFont = rec->currentFont;
    item->currentColor = rec->currentColor;
    item->setColor(rec->color);
    item->setFont(rec->font);
    item->setOpacity(rec->opacity);
    item->name = rec->name;
    n->transform.setLocalPosition(rec->position);
    if (auto* rect = n->get<LayoutRect>()) rect->setSize(rec->size);
    if (auto* input = n->get<TextInput>()) input->setText(rec->text);
    if (auto* sr = n->get<ScaleAndRotate>()) sr->totalRot = rec->buttonScaleAndRotateTotalRotation;
    if (item->itemCloseButton) item->itemCloseButton->transform.setLocalScale(rec->closeButtonScale);
    auto* close = n->get<CloseForItem>();
    if (close) close->setSize();
    if (item->scaleRotateButton) item->scaleRotateButton->transform.setLocalScale(rec->rotateScaleButtonScale);
    if (item->frame)
        if (auto* outline = item->frame->get<FrameObject>()) outline->init();
    if (!allZero(rec->rotation)) n->transform.setLocalRotation(rec->rotation);
    n->transform.setLocalScale(rec->scale);
    item->sharedManager = sharedManager;
    // Has to follow the item's scale, since re-attachment turns that scale into the inverse local
    // scale of the handle.
    if (close) close->reparentButton();
}

// Builds a live sticker and returns it, or null when the record, the template or its StickerItem
// is missing. The record's rotation and scale are held back until everything that measures the
// sprite has run.
StickerItem* ItemContainer::createStickerFromData(const StickerItemRecord& rec) {
    if (!rec) return nullptr;
    Node* n = copyTemplate(stickerItemTemplate, rec->name);
    if (!n) return nullptr;
    auto* item = n->get<StickerItem>();
    if (!item) return nullptr;
    n->transform.setLocalPosition(rec->position);

    item->itemContainer = this;
    item->name = rec->name;
    item->textureName = rec->textureName;
    handOver(*item);
    item->stickerColorButton = stickerColorButton;
    item->changeColorEnable = rec->changeColorEnable;

    item->setOpacity(rec->opacity);
    item->setColor(rec->color);
    item->setFlip(rec->flipped);
    item->currentColor = rec->currentColor;

    auto* handle = n->get<ScaleAndRotateForSticker>();
    if (handle) handle->totalRot = rec->buttonScaleAndRotateTotalRotation;

    auto* r = n->get<SpriteRenderer>();
    if (r) {
        r->setSprite(rec->sprite);
        if (!item->changeColorEnable) r->setColor(Color::white());
        // Set while the copy still has the template's scale; the collider scales with the item
        // later.
        if (auto* box = n->getInChildren<BoxCollider>(true)) box->size = r->bounds().size.xy();
    }
    item->sharedManager = sharedManager;

    if (item->scaleRotateButton) {
        item->scaleRotateButton->transform.setLocalRotation(rec->ratateScaleButtonRotation);
        item->scaleRotateButton->transform.setLocalScale(rec->rotateScaleButtonScale);
    }
    if (item->itemClosebutton) item->itemClosebutton->transform.setLocalScale(rec->closeButtonScale);
    if (item->itemFlipButton) item->itemFlipButton->transform.setLocalScale(rec->flipButtonScale);
    if (item->itemDuplicateButton) item->itemDuplicateButton->transform.setLocalScale(rec->duplicateButtonScale);

    if (item->frame)
        if (auto* outline = item->frame->get<FrameForSticker>()) outline->init();
    auto* flip = n->get<FlipForItem>();
    auto* dup = n->get<DuplicateForItem>();
    auto* close = n->get<CloseForItem>();
    // All handles measure before the rotation is applied, because bounds are axis-aligned: a 2 × 1
    // sprite turned by 90 degrees would measure 1 × 2 and put them off the corners.
    if (handle) handle->setSize();
    if (flip) flip->setSize();
    if (dup) dup->setSize();
    if (close) close->setSize();

    Log::line("Name: " + rec->textureName);

    // The texture name has the last word on recolouring and replaces the flag copied from the
    // record above.
    if (colourableName(rec->textureName)) {
        item->changeColorEnable = true;
        if (r) {
            r->setShader(Material::kTextShader);
            r->setColor(Color::black());
        }
        // The renderer was just set to black, so the record's opacity and colour have to be
        // applied again.
        item->setOpacity(rec->opacity);
        item->setColor(rec->color);
        item->currentColor = rec->currentColor;
    } else {
        item->changeColorEnable = false;
        if (r) r->setColor(Color::white());
    }
    // Applied after both branches, since each may have set the renderer's colour directly.
    item->setOpacity(rec->opacity);
    // A sticker is never fitted to the screen: built once, it counts as fitted, and stays so.
    item->isSetStartScale = rec->isSetStartScale;
    if (!rec->isSetStartScale) item->isSetStartScale = true;

    if (!allZero(rec->rotation)) n->transform.setLocalRotation(rec->rotation);
    n->transform.setLocalScale(rec->scale);

    // With the scale in place, the handles can be freed from it: on an item of world scale 2 a
    // handle gets local scale 0.5 and keeps world scale 1.
    if (handle) handle->reparentButton();
    if (close) close->reparentButton();
    if (flip) flip->reparentButton();
    if (dup) dup->reparentButton();
    return item;
}

// Asks every text and sticker below this node, and the photo through its own reference, to write
// itself to the store. Runs as the project's contributor and can also be called by name from the
// scene.
void ItemContainer::sendAllItemDataToManager() {
    // The screen is about to be rebuilt from the store (a step taken back): these items are stale.
    if (engine().scenes().pendingLoad()) return;
    for (TextItem* t : node()->getAllInChildren<TextItem>()) t->setDataToManager();
    for (StickerItem* s : node()->getAllInChildren<StickerItem>()) s->setDataToManager();
    if (usgImageItem)
        if (auto* photo = usgImageItem->get<UsgPhotoItem>()) photo->setDataToManager();
}

// Creates an empty text under the next free name, registers a record holding just that name, finds
// it a place and then selects and focuses it. The number is used up even when the template is
// missing.
void ItemContainer::addTextItem() {
    ++textCounter;
    const std::string name = "TextItem" + std::to_string(textCounter);
    Node* n = copyTemplate(textItemTemplate, name);
    if (!n) return;
    auto* item = n->get<TextItem>();
    if (!item) return;
    handOver(*item);
    item->sharedManager = sharedManager;
    item->name = name;
    if (item->frame)
        if (auto* outline = item->frame->get<FrameObject>()) outline->init();
    auto rec = std::make_shared<TextItemData>();
    rec->name = name;
    if (sharedManager) sharedManager->addTextItem(name, rec);
    placeNewText(*item);
    Log::tagged("ItemContainer", "Text first time set");
    item->setMouseDown();
    if (auto* input = n->get<TextInput>()) input->focus();
}

// Fits a new text to the template picture in three steps: shrink it to the width, move it off
// other texts, and pass on the brightness behind it. Without a template sprite the text stays as
// copied.
void ItemContainer::placeNewText(TextItem& item) {
    Node* n = item.node();
    if (!templateRenderer || !templateRenderer->sprite) return;
    const Bounds scan = templateRenderer->bounds();
    if (auto* sizer = n->get<SetWidthByText>(); sizer && scan.size.x > 0) {
        constexpr const char* kSixteen = "Hello, baby 2026";
        // The sample line is measured in local units, so the world scale makes it comparable with
        // the scan's width. For a scan 5 units wide the room is 4; a line of 5 is scaled by 0.8,
        // and a shorter line is never enlarged.
        const float line = sizer->calculateWidthAndHeight(kSixteen).x * n->transform.lossyScale().x;
        const float room = 0.8f * scan.size.x;
        if (line > room) {
            const Vec3 s = n->transform.localScale();
            n->transform.setLocalScale({s.x * room / line, s.y * room / line, s.z});
        }
    }
    // One line's height below (then above) the start until no other text stands there.
    float lineHeight = 0.64f;
    // The floor of 0.2 keeps the steps below from shrinking to nothing when the collider is still
    // flat.
    if (auto* box = n->get<BoxCollider>()) lineHeight = std::max(box->bounds().size.y, 0.2f);
    const Vec3 start = n->transform.localPosition();
    // A spot is taken when another live text is within 0.75 line heights vertically and 2
    // horizontally. Local positions can be compared because the texts are copied under the same
    // node.
    auto taken = [&](const Vec3& at) {
        for (TextItem* other : node()->getAllInChildren<TextItem>())
            if (other != &item && !other->node()->isDestroyed() &&
                std::abs(other->transform().localPosition().y - at.y) < lineHeight * 0.75f &&
                std::abs(other->transform().localPosition().x - at.x) < lineHeight * 2)
                return true;
        return false;
    };
    // Tries up to eleven spots, alternating around the start. With a line height of 0.64 the
    // offsets run -0.704, +0.704, -1.408, +1.408 and so on. The search also ends once an offset
    // exceeds 45% of the scan's height, leaving the text at the last spot tried.
    for (int k = 1; k < 12 && taken(n->transform.localPosition()); ++k) {
        const float step = static_cast<float>((k + 1) / 2) * lineHeight * 1.1f * (k % 2 ? -1.0f : 1.0f);
        if (std::abs(step) > scan.size.y * 0.45f) break;
        n->transform.setLocalPosition({start.x, start.y + step, start.z});
    }
    // The scan's brightness where the text stands decides the placeholder's shade.
    if (Ref<Picture> pic = templateRenderer->sprite->picture()) {
        const Vec3 at = n->transform.position();
        // Position within the scan as fractions, 0 at its minimum corner and 1 at its maximum.
        const float u = (at.x - scan.min().x) / scan.size.x, v = (at.y - scan.min().y) / scan.size.y;
        float sum = 0;
        int count = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                // Takes 9 × 5 = 45 samples, reaching 20% of the width and 4% of the height to each
                // side. At u = 0.5 on a picture 1000 pixels wide the columns run from about 300 to
                // 700; clamping repeats border pixels when the text is near an edge.
                const int x = std::clamp(static_cast<int>((u + dx * 0.05f) * pic->width()), 0, pic->width() - 1);
                const int y = std::clamp(static_cast<int>((v + dy * 0.02f) * pic->height()), 0, pic->height() - 1);
                const Color c = pic->getPixel(x, y);
                // The weights add up to 1, so a grey pixel counts with its own channel value.
                sum += 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
                ++count;
            }
        item.setBackdropLuminance(sum / static_cast<float>(count));
        item.takeReadableColour();
    }
}

// Adds a sticker from a menu entry. With a store record it takes the same path as a restored
// sticker; otherwise it builds a plain copy that has no record behind it.
void ItemContainer::addSticker(VelMenuItem* entry) {
    if (!entry) return;
    // Kept in the store like every other sticker, so its close and duplicate handles have a record
    // and a store link to act on, and it survives leaving the workspace.
    StickerItemRecord rec;
    if (sharedManager) rec = sharedManager->addStickerItem(entry);
    if (rec) {
        // Replaces the record's position, so a new sticker starts at the container's origin, in
        // front of the template.
        rec->position = {0, 0, -0.03f};
        createStickerFromData(rec);
        return;
    }
    Node* n = copyTemplate(stickerItemTemplate, "StickerItem");
    if (!n) return;
    n->transform.setLocalPosition({0, 0, -0.03f});
    auto* item = n->get<StickerItem>();
    if (!item) return;
    handOver(*item);
    // Undoes what handOver() has just set, for this sticker without a record.
    item->workspace = nullptr;
    item->stickerColorButton = stickerColorButton;
    // Here the marker component on the menu entry decides, not the texture name as in
    // createStickerFromData().
    item->changeColorEnable = entry->node()->get<ColorForSticker>() != nullptr;
    if (auto* r = n->get<SpriteRenderer>()) {
        r->setSprite(entry->sprite());
        if (auto* box = n->getInChildren<BoxCollider>(true)) box->size = r->bounds().size.xy();
    }
}

// Sets the photo node up from the current cut-out and the photo record. It does nothing until the
// node, its UsgPhotoItem, the store and a cut-out are all present. Sprite and measurements come
// first, then the record's placement and look, then the optional fit to the screen, and the
// handles last.
void ItemContainer::setBaseParameterForUsgImageItem() {
    if (!usgImageItem || !sharedManager) return;
    Node* n = usgImageItem.get();
    auto* p = n->get<UsgPhotoItem>();
    Ref<Picture> cut = sharedManager->getUsgImageTexture();
    if (!p || !cut) return;
    handOver(*p);
    p->subMenuFilter = subMenuFilter;

    auto* r = n->get<SpriteRenderer>();
    if (r)
        r->setSprite(
            Sprite::create(cut, Rect{0, 0, static_cast<float>(cut->width()), static_cast<float>(cut->height())}));
    auto* handle = n->get<ButtonScaleAndRotateForUsgImageItem>();
    // Only the first run sizes the collider and clears the handle's rotation total; the record's
    // total is put back further down.
    if (!p->firstInit) {
        if (auto* box = n->getInChildren<BoxCollider>(true); box && r) box->size = r->bounds().size.xy();
        if (handle) handle->reloadSize();
    }
    n->setActive(true);
    p->firstInit = true;

    p->reloadOpacity();
    if (p->frame)
        if (auto* outline = p->frame->get<FrameForSticker>()) outline->init();
    auto* close = n->get<CloseForItem>();
    if (handle) handle->setSize();
    if (close) close->setSize();

    // A cut-out made after the photo record was dropped starts from a fresh record.
    UsgItemRecord rec = sharedManager->getUsgItemData();
    if (!rec) {
        // The fresh record takes the node's current position and scale, so applying it below does
        // not move the photo.
        rec = std::make_shared<UsgItemData>();
        rec->position = n->transform.localPosition();
        rec->scale = n->transform.localScale();
        sharedManager->setUsgItemData(rec);
    }
    // A record never placed (a new project's, depth 0) keeps the scene's depth just over the
    // template: taking a fresh depth here would put the photo in front of the stickers restored
    // in this same entry.
    Vec3 at = rec->position;
    // Only the depth is replaced; x and y still come from the record.
    if (at.z == 0) at.z = n->transform.localPosition().z;
    n->transform.setLocalPosition(at);
    n->transform.setLocalRotation(rec->rotation);
    n->transform.setLocalScale(rec->scale);

    p->restoreColour(rec->color, rec->currentColor);
    p->setOpacity(rec->opacity);
    p->reloadOpacity();
    // A record that never had a filter chosen (a new project's) starts in the Scan look.
    p->setFilter(rec->filter.empty() ? UsgPhotoItem::kScanFilter : rec->filter);
    p->isSetStartScale = rec->isSetStartScale;
    if (handle) handle->totalRot = rec->buttonScaleAndRotateTotalRotation;
    if (p->scaleRotateButton) {
        Transform& h = p->scaleRotateButton->transform;
        h.setLocalPosition(rec->rotateButtonPosition);
        h.setLocalRotation(rec->ratateScaleButtonRotation);
        h.setLocalScale(rec->rotateScaleButtonScale);
    }
    if (p->itemCloseButton) {
        p->itemCloseButton->transform.setLocalPosition(rec->closeButtonPositon);
        p->itemCloseButton->transform.setLocalScale(rec->closeButtonScale);
    }
    // A photo not yet given its starting scale is fitted once, over the scale just taken from the
    // record. The fit is called directly with its updating switched off, and the flag then stops a
    // second fit after the item is saved.
    if (!rec->isSetStartScale) {
        auto* fit = n->add<ScaleProportionallyImageToScreen>();
        fit->percentImageSizeLimit = 0.8f;
        fit->scaleVersion2 = true;
        fit->isUpdate = false;
        fit->resize2();
        p->isSetStartScale = true;
    }
    // Comes after the fit, because the handles must cancel the photo's final scale.
    if (handle) handle->reparentButton();
    if (close) close->reparentButton();
}

// Waits for the first frame on which the store has a cut-out and then sets the photo up once. The
// flag is raised before the call, so a setup that returns early is not repeated from here.
void ItemContainer::onFrame() {
    if (setUsgTexture || !sharedManager || !sharedManager->getUsgImageTexture()) return;
    setUsgTexture = true;
    setBaseParameterForUsgImageItem();
}

// Clears each kind separately. The casts rely on a slot holding only an item of its own kind.
void ItemContainer::unselectAllItem() {
    if (auto* t = WorkspaceItem::slot(ItemKind::Text)) static_cast<TextItem*>(t)->unselected();
    if (auto* s = WorkspaceItem::slot(ItemKind::Sticker)) static_cast<StickerItem*>(s)->unselected();
    if (auto* p = WorkspaceItem::slot(ItemKind::Photo)) static_cast<UsgPhotoItem*>(p)->unselected();
}

// Returns the first occupied slot in the order text, sticker, photo, or null when nothing is
// selected.
WorkspaceItem* ItemContainer::selectedItem() const {
    for (ItemKind k : {ItemKind::Text, ItemKind::Sticker, ItemKind::Photo})
        if (WorkspaceItem* item = WorkspaceItem::slot(k)) return item;
    return nullptr;
}

// Removes one item per call, the one selectedItem() ranks first. The item's kind picks the cast,
// so each type runs its own removal.
void ItemContainer::removeSelectedItem() {
    WorkspaceItem* item = selectedItem();
    if (!item) return;
    switch (item->kind()) {
        case ItemKind::Text:
            static_cast<TextItem*>(item)->removeItem();
            break;
        case ItemKind::Sticker:
            static_cast<StickerItem*>(item)->removeItem();
            break;
        case ItemKind::Photo:
            static_cast<UsgPhotoItem*>(item)->removeItem();
            break;
    }
}

}  // namespace gz
