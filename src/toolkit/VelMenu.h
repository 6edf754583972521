#pragma once
// A self-contained scrolling list: every child of "Container" that shows a sprite is an item. The
// menu lays the items out in a row or a column, scrolls the container within the content's extent,
// and on a tap reports the item's node and can mark it with an "ActivateImage" child.

#include <vector>

#include "platform/core/Component.h"
#include "platform/input/BoxCollider.h"
#include "platform/render/Sprite.h"
#include "toolkit/VelMenuItem.h"

namespace gz {

template <class T>
class TypeInfo;
class TypeRegistry;

class VelMenu : public Component {
public:
    enum class MenuType : int32_t { Horizontal = 0, Vertical = 1 };
    enum class MenuRangeType : int32_t { ByMenuSize = 0, ByCenter = 1 };
    enum class MenuItemPaddingType : int32_t { ItemRendererSize = 0, OnlyPaddingValue = 1 };
    enum class MenuItemSelectedType : int32_t { None = 0, CenterOnSelected = 1 };
    enum class MenuItemOnTouchUpType : int32_t { None = 0, CenterNearest = 1 };
    enum class ItemActivateType : int32_t { OneItem = 0, AllItem = 1 };

    MenuType menuType = MenuType::Horizontal;
    MenuRangeType rangeType = MenuRangeType::ByMenuSize;
    Vec2 rangePadding;
    MenuItemPaddingType paddingType = MenuItemPaddingType::ItemRendererSize;
    float padding = 0;
    // Stored for scene data; no behaviour reads these three.
    MenuItemSelectedType selectedType = MenuItemSelectedType::None;
    MenuItemOnTouchUpType onTouchUpType = MenuItemOnTouchUpType::None;
    float centeredSpeed = 1;
    ItemActivateType activateType = ItemActivateType::OneItem;
    Ref<Sprite> imageWhenActive;
    float activateImageZ = 0;
    bool scrolled = false;
    bool widthByScreenSize = false;
    VelMenuItemEvent itemActivateDelegate;

    static void describe(TypeInfo<VelMenu>& t);
    static void registerEnums(TypeRegistry& registry);

    void onFrame() override;
    void onPressBegin() override;
    void onPressDrag() override;
    void onPressEnd() override;

    const std::vector<Ref<Node>>& getItems() const { return items; }
    Node* getContainer() const { return container.get(); }
    Vec2 getTotalSize() const { return totalSize; }

private:
    void layout();
    bool isRow() const { return menuType == MenuType::Horizontal; }
    std::vector<Node*> qualifyingChildren() const;

    MenuType lastMenuType = MenuType::Horizontal;
    MenuRangeType lastRangeType = MenuRangeType::ByMenuSize;
    Vec2 lastRangePadding;
    MenuItemPaddingType lastPaddingType = MenuItemPaddingType::ItemRendererSize;
    float lastPadding = 0;
    Ref<BoxCollider> boxCollider;
    Ref<Node> container;
    std::vector<Ref<Node>> items;
    int32_t lastItemsCount = 0;
    Vec2 totalSize;
    bool grab = false;
    Vec2 touch, oldTouch;
    Vec2 swith;
    Vec2 swithAfterActivate;
    Ref<Node> activateItem;
};

}  // namespace gz
