/*
 * Moves the selection between workspace items by way of three static slots and the menus all items
 * share. selectItem first clears what the former selection left behind, then fills this kind's
 * slot, presets the sub-panels from the item's own values, and finally shows the handles and the
 * matching action menu. unselectItem gives up only the item's own slot, while a removal or a
 * background press empties all three. Menus and panels may be missing, so each step checks its
 * node before using it.
 */
#include "workspace/WorkspaceItem.h"

#include "toolkit/VelMenuItem.h"

#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "toolkit/VelDelegateTouch.h"
#include "toolkit/VelGameObjectHelper.h"
#include "toolkit/VelMenuBase.h"
#include "toolkit/VelSlider.h"
#include "workspace/ItemMenuHeader.h"
#include "workspace/LayersMenu.h"
#include "workspace/Workspace.h"

namespace gz {

// Indexed by the value of ItemKind, so the array's size and the enum have to change together.
Ref<WorkspaceItem> WorkspaceItem::slots[3];

void setNodeActive(const Ref<Node>& node, bool active) {
    if (node) node->setActive(active);
}

WorkspaceItem* WorkspaceItem::slot(ItemKind kind) { return slots[static_cast<int>(kind)].get(); }

void WorkspaceItem::setSlot(ItemKind kind, WorkspaceItem* item) { slots[static_cast<int>(kind)] = item; }

void WorkspaceItem::emptyAllSlots() {
    for (auto& s : slots) s = nullptr;
}

void WorkspaceItem::resetStatics() { emptyAllSlots(); }

VelMenuBase* WorkspaceItem::menuOf(Node* node) { return node ? node->get<VelMenuBase>() : nullptr; }

// On false, out keeps its former value, so callers have to test the result. A 64 by 32 picture is
// read at pixel (32, 16).
bool WorkspaceItem::swatchColor(VelMenuItem& entry, Color& out) {
    Ref<Sprite> sprite = entry.sprite();
    if (!sprite || !sprite->picture()) return false;
    const Picture& p = *sprite->picture();
    out = p.getPixel(p.width() / 2, p.height() / 2);
    return true;
}

void WorkspaceItem::showHandles(bool show) {
    for (Node* h : handleNodes())
        if (h) h->setActive(show);
    setNodeActive(frame, show);
}

namespace {

struct OtherKind {
    ItemKind kind;
    // Pointers to members instead of nodes: selectItem applies them to the item being selected, so
    // the table needs no instance.
    std::vector<Ref<Node> WorkspaceItem::*> menus;  // whose entries are unselected
};

// Step 4 of the protocol: the other kinds in their order, and the menus each one resets.
std::vector<OtherKind> otherKinds(ItemKind k) {
    switch (k) {
        case ItemKind::Text:
            return {{ItemKind::Sticker, {&WorkspaceItem::stickerMenu}},
                    {ItemKind::Photo, {&WorkspaceItem::textMenu, &WorkspaceItem::usgItemMenu}}};
        case ItemKind::Sticker:
            return {{ItemKind::Text, {&WorkspaceItem::textMenu}},
                    {ItemKind::Photo, {&WorkspaceItem::textMenu, &WorkspaceItem::usgItemMenu}}};
        case ItemKind::Photo:
            return {{ItemKind::Text, {&WorkspaceItem::textMenu}}, {ItemKind::Sticker, {&WorkspaceItem::stickerMenu}}};
    }
    return {};
}

Ref<Node> WorkspaceItem::*actionMenuOf(ItemKind k) {
    switch (k) {
        case ItemKind::Text:
            return &WorkspaceItem::textMenu;
        case ItemKind::Sticker:
            return &WorkspaceItem::stickerMenu;
        case ItemKind::Photo:
            return &WorkspaceItem::usgItemMenu;
    }
    // Reached only by a value outside the enum.
    return &WorkspaceItem::textMenu;
}

void unselectMenu(Node* node) {
    if (VelMenuBase* m = WorkspaceItem::menuOf(node)) m->unselectAllItems();
}

// The index follows ItemKind: 1 shows the second label and hides the first and third. An index
// that matches none, such as -1, hides all three.
void showHeaderLabel(Node* header, int shown) {
    if (!header) return;
    auto* h = header->get<ItemMenuHeader>();
    if (!h) return;
    for (size_t i = 0; i < h->texts.size() && i < 3; ++i)
        if (h->texts[i]) h->texts[i]->setActive(static_cast<int>(i) == shown);
}

}  // namespace

void WorkspaceItem::showColourOnButton(VelMenuItem& swatch) {
    // The button is looked up by name, as Color below Container in this kind's menu. Renaming
    // either node leaves the button's picture unchanged without any error.
    const Ref<Node>& menu = kind() == ItemKind::Text ? textMenu : kind() == ItemKind::Sticker ? stickerMenu : usgItemMenu;
    Node* container = menu ? menu->findChild("Container") : nullptr;
    Node* button = container ? container->findChild("Color") : nullptr;
    SpriteRenderer* shown = button ? button->get<SpriteRenderer>() : nullptr;
    SpriteRenderer* given = swatch.node()->get<SpriteRenderer>();  // also on a panel never opened yet
    if (shown && given && given->sprite) shown->setSprite(given->sprite);
}

void WorkspaceItem::selectItem() {
    const ItemKind k = kind();
    setNodeActive(stickerMenu, false);
    setNodeActive(textMenu, false);
    setNodeActive(usgItemMenu, false);

    setNodeActive(itemMenuHeader, true);
    showHeaderLabel(itemMenuHeader.get(), static_cast<int>(k));

    // The former item of the same kind is reached through the slot, so its handles must be hidden
    // before setSlot overwrites it below; afterwards nothing here would lead to it.
    if (WorkspaceItem* y = slot(k); y && y != this) y->showHandles(false);

    for (const OtherKind& other : otherKinds(k)) {
        WorkspaceItem* z = slot(other.kind);
        // A kind with an empty slot is skipped whole: its handles, the sub-panels and its menus
        // are touched only when it had a selection to give up.
        if (!z) continue;
        z->showHandles(false);
        setSlot(other.kind, nullptr);
        if (subMenu)
            if (auto* helper = subMenu->get<VelGameObjectHelper>()) helper->hideAllChildrenInFirstRow();
        for (auto menu : other.menus) unselectMenu((this->*menu).get());
    }

    if (k == ItemKind::Sticker) {
        if (colourable()) {
            setNodeActive(stickerColorButton, true);
        } else {
            // The colour panel is hidden along with its button, or it could stay open from an
            // earlier item for a sticker that takes no colour.
            setNodeActive(stickerColorButton, false);
            setNodeActive(subMenuFontColor, false);
        }
    }

    setSlot(k, this);

    // Entries are cleared before one is chosen, so the former item's choice does not linger. Only
    // a text preselects a font; for the other kinds the font panel is left without a choice.
    if (VelMenuBase* fonts = menuOf(subMenuFont.get())) {
        fonts->unselectAllItems();
        if (k == ItemKind::Text) fonts->selectItemById(selectionFont());
    }
    if (VelMenuBase* colours = menuOf(subMenuFontColor.get())) {
        colours->unselectAllItems();
        colours->selectItemById(selectionColor());
    }
    // Its entries also before the panel was first opened (the menu lists them only from then on).
    if (subMenuFontColor)
        for (VelMenuItem* e : subMenuFontColor->getAllInChildren<VelMenuItem>(true))
            if (e->id == selectionColor()) showColourOnButton(*e);
    if (subMenuFontOpacity)
        if (auto* slider = subMenuFontOpacity->get<VelSlider>()) slider->percent = selectionOpacity();

    showHandles(true);
    setNodeActive(this->*actionMenuOf(k), true);
    // The action menu starts with no entry chosen and the sub-panels' parent closed, whatever the
    // former item had open.
    unselectMenu(textMenu.get());
    unselectMenu(stickerMenu.get());
    unselectMenu(usgItemMenu.get());
    setNodeActive(subMenu, false);
    if (layersMenu) layersMenu->target = node();
}

void WorkspaceItem::hideMenusAndHeader() {
    setNodeActive(stickerMenu, false);
    setNodeActive(textMenu, false);
    setNodeActive(usgItemMenu, false);
    setNodeActive(subMenu, false);
    setNodeActive(itemMenuHeader, false);
    showHeaderLabel(itemMenuHeader.get(), -1);
}

void WorkspaceItem::unselectItem() {
    showHandles(false);
    // The test matters when another item of the same kind holds the slot: unselecting this one
    // must not drop that selection.
    if (isSelected()) setSlot(kind(), nullptr);
    hideMenusAndHeader();
}

void WorkspaceItem::dropSelectionForRemoval() {
    // The press is relayed before the slots are emptied, so whatever it triggers directly still
    // finds the selection in place.
    if (workspace)
        if (auto* relay = workspace->node()->get<VelDelegateTouch>()) relay->onPressBegin();
    emptyAllSlots();
    showHandles(false);
    hideMenusAndHeader();
}

void WorkspaceItem::backgroundPressCheck() {
    if (!engine().input().pointerDown || !Workspace::mouseDown) return;
    // The slots are shared but the handles are not: every item running this check empties the same
    // slots again, harmlessly, and hides its own handles.
    emptyAllSlots();
    showHandles(false);
}

}  // namespace gz
