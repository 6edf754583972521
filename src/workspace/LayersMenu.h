#pragma once
// The layer panel: moves the selected item one step toward the front or the back by swapping its
// depth with its neighbour's in depth order, and disables the button that has nowhere to go. The
// photo item takes part, so stickers and texts can go behind the photo. Depths stay in the items'
// local positions, so they survive a scene change with the records.

#include <vector>

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;
class ItemContainer;
class UsgPhotoItem;
class VelButton;
class VelDragg;

class LayersMenu : public Component {
public:
    Ref<VelButton> buttonUp;
    Ref<VelButton> buttonDown;
    Ref<Node> frame;
    Ref<VelButton> buttonLayerOff;
    Ref<VelButton> buttonLayerOn;
    Ref<ItemContainer> itemContainer;
    Ref<UsgPhotoItem> usgPhotoItem;
    Ref<Node> target;  // the last selected item; not cleared on deselection

    static void describe(TypeInfo<LayersMenu>& t);

    void onFrame() override;
    void onDeactivate() override { hide(); }

    void moveUp();
    void moveDown();
    void hide();
    // Opens the panel (the closed-panel button's wiring).
    void show();

private:
    void rebuildOrder();
    void swapWith(int offset);
    // Back-most first.
    std::vector<Ref<VelDragg>> sorting;
};

}  // namespace gz
