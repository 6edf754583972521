#pragma once
// The node that parents every sticker and text item of the workspace. On start it rebuilds the
// items from the store's records, so leaving the workspace and coming back shows the same
// composition; on the first frame a cut-out exists it sets up the photo item; it makes new texts
// and stickers, asks every item to write its record back before the scene is left, and drops the
// selection.
//
// It keeps no list: its items are its descendants. It sits at the world origin, unrotated and
// unscaled, because the handle gestures read an item's local position as a world point.

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "store/ItemData.h"

namespace gz {

template <class T>
class TypeInfo;
class LayersMenu;
class SharedManager;
class StickerItem;
class TextItem;
class VelMenuItem;
class Workspace;
class SpriteRenderer;
class WorkspaceItem;

class ItemContainer : public Component {
public:
    Ref<SharedManager> sharedManager;
    Ref<Node> stickerItemTemplate;
    Ref<Node> textItemTemplate;
    Ref<Node> usgImageItem;
    Ref<Node> itemMenuHeader;
    Ref<Node> textMenu;
    Ref<Node> submenu;
    Ref<Node> subMenuFont;
    Ref<Node> subMenuColor;
    Ref<Node> subMenuOpacity;
    Ref<Node> subMenuFilter;
    Ref<Node> stickerColorButton;
    Ref<LayersMenu> layersMenu;
    Ref<Node> stickerMenu;
    Ref<Node> usgItemMenu;
    Ref<Workspace> workspace;
    Ref<SpriteRenderer> templateRenderer;  // the scan new texts are sized and coloured against

    // Text items made since the app started; never reset, so text names never repeat in a run.
    static int32_t textCounter;

    static void describe(TypeInfo<ItemContainer>& t);

    void onStart() override;
    void onFrame() override;

    StickerItem* createStickerFromData(const StickerItemRecord& record);
    void sendAllItemDataToManager();
    void addTextItem();
    void addSticker(VelMenuItem* entry);
    void setBaseParameterForUsgImageItem();
    void unselectAllItem();
    // The selected item of any kind, or none (desktop keys act on it).
    WorkspaceItem* selectedItem() const;
    // Removes the selected sticker or text, or drops the photo's selection (the Delete key).
    void removeSelectedItem();

    bool usgTextureSet() const { return setUsgTexture; }
    // The colour rule: a third "_"-separated part "1"; names with fewer parts are not colourable.
    static bool isColourableTextureName(const std::string& textureName);

private:
    void restoreText(const TextItemRecord& record);
    Node* copyTemplate(const Ref<Node>& source, const std::string& name);
    // The references every item gets from the container (the store link is left to the caller).
    void handOver(WorkspaceItem& item) const;
    // A new text: small enough that a 16-character line fits in 80 % of the template's width, clear
    // of the texts already there, its placeholder readable on the template.
    void placeNewText(TextItem& item);

    bool setUsgTexture = false;
};

}  // namespace gz
