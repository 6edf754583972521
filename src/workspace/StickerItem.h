#pragma once
// A sticker on the workspace: a picture from the sticker library, moved by its VelDragg, scaled and
// turned by its handle, mirrored, copied, recoloured (if colourable) and faded. A colourable
// sticker is drawn as a silhouette filled with its tint; an ordinary one keeps its own colours
// under a white tint. The item writes its record only when the container asks for it.

#include <string>
#include <vector>

#include "platform/render/SpriteRenderer.h"
#include "workspace/WorkspaceItem.h"

namespace gz {

template <class T>
class TypeInfo;
class ItemContainer;

class StickerItem : public WorkspaceItem {
public:
    Ref<ItemContainer> itemContainer;
    std::string name;
    std::string textureName;
    Ref<Node> itemClosebutton;
    Ref<Node> itemFlipButton;
    Ref<Node> itemDuplicateButton;
    Ref<Node> scaleRotateButton;
    bool isSetStartScale = false;
    std::string currentColor = "color1";
    bool changeColorEnable = false;

    static void describe(TypeInfo<StickerItem>& t);

    // The selected sticker, or none.
    static StickerItem* itemActive();

    void setOpacity(float o);
    void setColor(Color c);
    // Mirrors if it was not, and back if it was.
    void setFlip();
    void setFlip(bool flag);
    void duplicate();
    void removeItem();
    void setMouseDown() { selectItem(); }
    void unselected() { unselectItem(); }
    void setDataToManager();

    float getOpacity() const { return opacity; }
    Color getColor() const { return color; }
    bool isFlipped() const { return flipped; }

    void onFrame() override;

    // --- WorkspaceItem ---
    ItemKind kind() const override { return ItemKind::Sticker; }
    std::vector<Node*> handleNodes() const override;
    std::string selectionColor() const override { return currentColor; }
    float selectionOpacity() const override { return opacity; }
    bool colourable() const override { return changeColorEnable; }

private:
    SpriteRenderer* renderer() const { return node()->get<SpriteRenderer>(); }
    void pollColor();
    void pollOpacity();

    float opacity = 1;
    Color color{0, 0, 0, 0};
    bool flipped = false;
};

}  // namespace gz
