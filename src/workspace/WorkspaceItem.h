#pragma once
// What the three kinds of workspace item (text, sticker, photo) have in common: the references to
// the shared menus and sub-panels that the container hands every item, the one selection slot per
// kind, and the selection protocol itself. Each kind says which handles it shows and what it
// preselects in the sub-panels; the steps that show, hide and empty are written once, here, so the
// kinds cannot drift apart.
//
// At most one of the three slots is filled after any selection. A slot whose item was destroyed
// reads empty.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gz {

class LayersMenu;
class SharedManager;
class VelMenuBase;
class VelMenuItem;
class Workspace;

enum class ItemKind : int { Text = 0, Sticker = 1, Photo = 2 };

class WorkspaceItem : public Component {
public:
    // Handed over by the container (the kinds register the ones they carry in their describe()).
    Ref<Node> itemMenuHeader;
    Ref<Node> frame;  // the outline node
    Ref<Node> textMenu;
    Ref<Node> subMenu;
    Ref<Node> subMenuFont;
    Ref<Node> subMenuFontColor;
    Ref<Node> subMenuFontOpacity;
    Ref<Node> subMenuFilter;       // photo only
    Ref<Node> stickerColorButton;  // stickers only
    Ref<Node> stickerMenu;
    Ref<Node> usgItemMenu;
    Ref<LayersMenu> layersMenu;
    Ref<Workspace> workspace;
    Ref<SharedManager> sharedManager;

    virtual ItemKind kind() const = 0;
    // The handle nodes shown on selection, in their order (the outline is added by the base).
    virtual std::vector<Node*> handleNodes() const = 0;
    // What the sub-panels show for this item when it is selected.
    virtual std::string selectionFont() const { return {}; }
    virtual std::string selectionColor() const = 0;
    virtual float selectionOpacity() const = 0;
    virtual bool colourable() const { return false; }

    // --- selection slots ---
    static WorkspaceItem* slot(ItemKind kind);
    static void setSlot(ItemKind kind, WorkspaceItem* item);
    static void emptyAllSlots();
    bool isSelected() const { return slot(kind()) == this; }

    // --- protocol steps, called by the kinds' setMouseDown / unselected / removeItem / onFrame ---
    void selectItem();
    void unselectItem();
    // The part of a removal shared by all kinds: relays a background press, empties every slot and
    // hides this item's handles, the menus and the header. Store record and node are the caller's.
    void dropSelectionForRemoval();
    // A press that began on the background this frame drops every selection and hides this item's
    // handles; the menus are the background's own wiring.
    void backgroundPressCheck();
    void showHandles(bool show);
    // The Colour button of this kind's menu shows the item's colour: the swatch it was given.
    void showColourOnButton(VelMenuItem& swatch);

    // The colour a swatch entry stands for: the centre pixel of the picture behind its sprite.
    static bool swatchColor(VelMenuItem& entry, Color& out);
    static VelMenuBase* menuOf(Node* node);

    static void resetStatics();

private:
    void hideMenusAndHeader();
    static Ref<WorkspaceItem> slots[3];
};

// Shows or hides a node that may be missing.
void setNodeActive(const Ref<Node>& node, bool active);

}  // namespace gz
