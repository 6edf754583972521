#pragma once
// The component behind the app's lists of choices. A menu is a node with a box collider that takes
// every press; its entries are the children of a child node "Container", which a VelDragg scrolls.
// The menu builds that structure on its first frame upkeep, binds every child of the container as
// a VelMenuItem, tells a tap from a scroll and turns a tap into selection changes and events. The
// entry under a press is found by geometry (the hit box of `collideType`), not by entry colliders.
// Where the entries stand is the job of the layout subclasses (`updateView`).

#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/input/BoxCollider.h"
#include "platform/render/Sprite.h"
#include "toolkit/VelMenuItem.h"

namespace gz {

template <class T>
class TypeInfo;
class TypeRegistry;
class VelDragg;
class VelMouseDelta;
class VelDelegateTouch;

class VelMenuBase : public Component, public VelMenuView {
public:
    enum class CollideType : int32_t {
        ItemRender = 0,
        WidthFromMenuSize = 1,
        HeightFromMenuSize = 2,
        SquareFromColumnAndRow = 3,
    };

    CollideType collideType = CollideType::ItemRender;
    bool widthByScreenSize = false;
    bool checkItems = false;
    bool sortItems = false;            // one-shot request
    bool itemsEnableOnStart = false;   // one-shot request
    bool itemsDisableOnStart = false;  // one-shot request
    Ref<Sprite> checkSprite;
    Vec3 checkPosition;
    Ref<Sprite> enableMarkSprite;
    Ref<Sprite> disableMarkSprite;
    Vec3 enableMarkPosition;
    Vec3 disableMarkPosition;
    Vec3 scaleMarkPosition{1, 1, 1};  // a scale, whatever the name says
    bool autoScaleItems = false;
    Vec3 scaleItem{1, 1, 1};
    bool opacityForDisable = true;
    float enableOpacity = 1;
    float disableOpacity = 0.5f;
    float startEndPadding = 0;
    VelMenuItemUpdateEvent checkItemEvent;
    VelMenuItemUpdateEvent uncheckItemEvent;
    VelMenuItemUpdateEvent activateItemEvent;
    VelMenuItemUpdateEvent disableItemActivateEvent;

    static void describe(TypeInfo<VelMenuBase>& t);
    static void registerEnums(TypeRegistry& registry);

    // Both run the whole frame upkeep of the actual class, so the structure exists before a press.
    void onStart() override;
    void onActivate() override;
    void onFrame() override;
    void onPressBegin() override;
    void onPressDrag() override;
    void onPressEnd() override;
    // After the relay on the same node, so a drag step reads the meter's delta of this very step.
    int pointerHookOrder() const override { return 1; }

    // Every active entry of the container's subtree (the container first, then depth first in child
    // order); none while the container does not exist.
    std::optional<std::vector<VelMenuItem*>> getItems() const;
    void unselectAllItems();
    void selectItemById(const std::string& id);
    void sortItemsByName();
    void itemChangeSprite(VelMenuItem* item);

    // The layout; empty here, the subclasses place the entries.
    void updateView() override {}

    BoxCollider* getBoxCollider() const { return boxCollider.get(); }
    Node* getContainer() const { return container.get(); }
    VelDragg* getDragg() const;
    // The collider's top-left corner in the menu node's frame.
    Vec2 getLeftAndUpStartPosition() const;

protected:
    // Cell size of the SquareFromColumnAndRow hit box; the grid layout keeps it.
    Vec2 columnAndRowPadding;

private:
    void bindItems();
    void wireDrag();
    void refreshEnableAndMarks();
    void sortContainer();
    void refreshCheckSprites();
    bool hitBoxContains(VelMenuItem& item, const Vec2& point) const;

    Ref<BoxCollider> boxCollider;
    Ref<Node> container;
    float previousStartEndPadding = 0;
    int32_t previousItemCount = 0;
    Ref<VelDragg> dragg;
    Ref<VelMouseDelta> mouseDelta;
    Ref<VelDelegateTouch> delegateTouch;
    bool grab = false;
    Vec2 touch;
    Vec2 swithAfterActivate;
    Ref<VelMenuItem> activateItem;
};

}  // namespace gz
