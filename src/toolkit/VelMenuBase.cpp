/*
 * Keeps a menu's node structure and the looks of its entries up to date and turns presses into
 * selection changes and events. The frame upkeep first secures the collider and container, then
 * binds entries and wires dragging, and after that refreshes marks, order, scale and check
 * sprites, because those steps find entries through their bound component. For pointer input a
 * relay on the menu's node feeds a meter and a dragger on the container. The press hooks here pick
 * the entry, sum the meter's deltas and decide on release whether it was a tap.
 */
#include "toolkit/VelMenuBase.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/TextOrder.h"
#include "toolkit/VelDelegateTouch.h"
#include "toolkit/VelDragg.h"
#include "toolkit/VelMouseDelta.h"

namespace gz {

namespace {

// Travel below this along a scrolled axis, in world units, still counts as a tap.
constexpr float kTapTravel = 0.06f;

// Gives the world origin when there is no main camera, so the hit test then runs against (0, 0).
Vec2 pointerWorld(const Engine& engine) {
    Camera* cam = Camera::main();
    if (!cam) return {};
    return cam->screenToWorld(engine.input().pointer).xy();
}

Node* liveChildNamed(Node& parent, std::string_view name) { return parent.findChild(name); }

}  // namespace

void VelMenuBase::describe(TypeInfo<VelMenuBase>& t) {
    t.field("collideType", &VelMenuBase::collideType)
        .field("widthByScreenSize", &VelMenuBase::widthByScreenSize)
        .field("checkItems", &VelMenuBase::checkItems)
        .field("sortItems", &VelMenuBase::sortItems)
        .field("itemsEnableOnStart", &VelMenuBase::itemsEnableOnStart)
        .field("itemsDisableOnStart", &VelMenuBase::itemsDisableOnStart)
        .field("checkSprite", &VelMenuBase::checkSprite)
        .field("checkPosition", &VelMenuBase::checkPosition)
        .field("enableMarkSprite", &VelMenuBase::enableMarkSprite)
        .field("disableMarkSprite", &VelMenuBase::disableMarkSprite)
        .field("enableMarkPosition", &VelMenuBase::enableMarkPosition)
        .field("disableMarkPosition", &VelMenuBase::disableMarkPosition)
        .field("scaleMarkPosition", &VelMenuBase::scaleMarkPosition)
        .field("autoScaleItems", &VelMenuBase::autoScaleItems)
        .field("scaleItem", &VelMenuBase::scaleItem)
        .field("opacityForDisable", &VelMenuBase::opacityForDisable)
        .field("enableOpacity", &VelMenuBase::enableOpacity)
        .field("disableOpacity", &VelMenuBase::disableOpacity)
        .field("startEndPadding", &VelMenuBase::startEndPadding)
        .field("checkItemEvent", &VelMenuBase::checkItemEvent)
        .field("uncheckItemEvent", &VelMenuBase::uncheckItemEvent)
        .field("activateItemEvent", &VelMenuBase::activateItemEvent)
        .field("disableItemActivateEvent", &VelMenuBase::disableItemActivateEvent)
        .method("unselectAllItems", &VelMenuBase::unselectAllItems)
        .method("selectItemById", &VelMenuBase::selectItemById)
        .method("sortItemsByName", &VelMenuBase::sortItemsByName)
        .method("itemChangeSprite", &VelMenuBase::itemChangeSprite)
        .method("updateView", &VelMenuBase::updateView);
}

// These values are written out a second time here and must stay equal to the enumerators in the
// header.
void VelMenuBase::registerEnums(TypeRegistry& registry) {
    registry.addEnum<CollideType>(
        {{"ItemRender", 0}, {"WidthFromMenuSize", 1}, {"HeightFromMenuSize", 2}, {"SquareFromColumnAndRow", 3}});
}

VelDragg* VelMenuBase::getDragg() const { return dragg.get(); }

void VelMenuBase::onStart() { onFrame(); }
void VelMenuBase::onActivate() { onFrame(); }

void VelMenuBase::onFrame() {
    if (!boxCollider) boxCollider = node()->getOrAdd<BoxCollider>();

    if (widthByScreenSize) {
        if (Camera* cam = Camera::main()) {
            float w = 2.0f * cam->orthographicSize * cam->aspect();
            if (boxCollider->size.x != w) {
                boxCollider->size = {w, boxCollider->size.y};
                updateView();
            }
        }
    }

    if (!container) {
        container = liveChildNamed(*node(), "Container");
        if (!container) {
            container = node()->createChild("Container");
            // Only a container created here takes over the menu's z; one found in the scene keeps
            // its own placement.
            container->transform.setLocalPosition({0, 0, transform().localPosition().z});
        }
    }

    // Binding comes first so that a child added since the last frame already counts as an entry in
    // the steps below.
    bindItems();
    wireDrag();
    refreshEnableAndMarks();
    sortItemsByName();

    // Applied on each upkeep, so while the flag is on, a scale set on an entry elsewhere lasts
    // until the next one.
    if (autoScaleItems)
        if (auto items = getItems())
            for (VelMenuItem* item : *items) item->transform().setLocalScale(scaleItem);

    refreshCheckSprites();

    // The remembered value starts at 0, so a padding set in the scene causes a layout on the first
    // upkeep. It comes last because a layout needs the bound entries and may set up the dragger.
    if (startEndPadding != previousStartEndPadding) {
        previousStartEndPadding = startEndPadding;
        updateView();
    }
}

void VelMenuBase::bindItems() {
    // Only a change of the child count re-binds: swapping one child for another in a frame is not seen.
    auto count = static_cast<int32_t>(container->childCount());
    if (count == previousItemCount) return;
    previousItemCount = count;
    for (auto& ch : container->children()) {
        if (ch->isDestroyed()) continue;
        // An entry component already on the child is kept with its settings; just its link to this
        // menu is set.
        ch->getOrAdd<VelMenuItem>()->menuBase = Ref<Component>(this);
    }
}

void VelMenuBase::wireDrag() {
    if (!dragg) {
        dragg = container->getOrAdd<VelDragg>();
        dragg->local = true;
    }
    if (!mouseDelta) mouseDelta = container->getOrAdd<VelMouseDelta>();
    if (!delegateTouch) {
        delegateTouch = node()->getOrAdd<VelDelegateTouch>();
        // The handlers hold their own references instead of `this` and test them on each call, so
        // they do nothing once the meter or dragger is gone.
        Ref<VelMouseDelta> meter = mouseDelta;
        Ref<VelDragg> drag = dragg;
        // Assigned, not added: the menu owns these three slots of its relay.
        delegateTouch->onMouseDownDelegate = [meter] {
            if (meter) meter->setOnMouseDown();
        };
        delegateTouch->onMouseUpDelegate = [meter] {
            if (meter) meter->setOnMouseUp();
        };
        delegateTouch->onMouseDragDelegate = [meter] {
            if (meter) meter->setOnMouseDrag();
        };
        // This one has to be added: assigning would drop the meter's handler, and without its
        // deltas a scroll would look like a tap on release.
        delegateTouch->onMouseDragDelegate += [drag] {
            if (drag) drag->setOnMouseDrag();
        };
    }
}

void VelMenuBase::refreshEnableAndMarks() {
    auto items = getItems();
    if (!items) return;
    // When both requests are set, disabling wins. They are spent even on an empty list, so entries
    // added later keep their own `isEnable`.
    if (itemsEnableOnStart || itemsDisableOnStart) {
        bool enable = itemsEnableOnStart && !itemsDisableOnStart;
        for (VelMenuItem* item : *items) item->isEnable = enable;
        itemsEnableOnStart = itemsDisableOnStart = false;
    }
    // Runs over the entries on each upkeep, so a change of `isEnable` made elsewhere shows without
    // a notification. Marks hang under the entries, not the container, and so don't affect the
    // child count that triggers binding.
    for (VelMenuItem* item : *items) {
        Node* itemNode = item->node();
        Node* mark = liveChildNamed(*itemNode, "Mark");
        if (!mark) mark = itemNode->createChild("Mark");
        auto* markRenderer = mark->getOrAdd<SpriteRenderer>();
        const Ref<Sprite>& markSprite = item->isEnable ? enableMarkSprite : disableMarkSprite;
        markRenderer->setSprite(markSprite);
        const Vec3& markPosition = item->isEnable ? enableMarkPosition : disableMarkPosition;
        if (mark->transform.localPosition() != markPosition) mark->transform.setLocalPosition(markPosition);
        mark->transform.setLocalScale(scaleMarkPosition);

        auto* renderer = itemNode->getOrAdd<SpriteRenderer>();
        // With `opacityForDisable` off, a disabled entry gets the enabled opacity and differs by
        // its mark alone. With the defaults it is drawn at 0.5.
        float alpha = (opacityForDisable && !item->isEnable) ? disableOpacity : enableOpacity;
        // Only alpha is replaced; the entry's own tint stays.
        renderer->setColor(renderer->color->withAlpha(alpha));
    }
}

// Does nothing unless `sortItems` was set beforehand, also when called from outside. Without a
// container the request stays pending.
void VelMenuBase::sortItemsByName() {
    if (!sortItems || !container) return;
    sortItems = false;
    sortContainer();
}

void VelMenuBase::sortContainer() {
    // The order is settled on a copy, because moving siblings changes the very list being walked.
    std::vector<Node*> order;
    for (auto& ch : container->children())
        if (!ch->isDestroyed()) order.push_back(ch.get());
    // A stable sort leaves entries with equal names in their present order.
    std::stable_sort(order.begin(), order.end(),
                     [](const Node* a, const Node* b) { return cultureTextLess(a->name, b->name); });
    // Moving among siblings keeps every world placement, as detaching and re-attaching would, but
    // never passes a child through the scene root (which would run activation hooks under an
    // inactive container).
    for (size_t i = 0; i < order.size(); ++i) order[i]->setSiblingIndex(i);
}

// Compares `selected` with the presence of the child node, so a sprite is created or destroyed
// just when the two disagree. `checkPosition` is therefore read at creation, and a later change
// doesn't move sprites already shown.
void VelMenuBase::refreshCheckSprites() {
    if (!checkSprite) return;
    auto items = getItems();
    if (!items) return;
    for (VelMenuItem* item : *items) {
        Node* itemNode = item->node();
        Node* check = liveChildNamed(*itemNode, "CheckSprite");
        if (item->selected && !check) {
            check = itemNode->createChild("CheckSprite");
            check->transform.setLocalPosition(checkPosition);
            check->add<SpriteRenderer>()->setSprite(checkSprite);
        } else if (!item->selected && check) {
            check->destroy();
        }
    }
}

// The list is built anew on each call and holds plain pointers, so it shouldn't be kept across
// event handlers, which may destroy entries. No value means there is no container, while an empty
// list means a container without active entries.
std::optional<std::vector<VelMenuItem*>> VelMenuBase::getItems() const {
    if (!container) return std::nullopt;
    return container->getAllInChildren<VelMenuItem>();
}

// Sends no uncheck events; the check sprites follow on the next upkeep.
void VelMenuBase::unselectAllItems() {
    if (auto items = getItems())
        for (VelMenuItem* item : *items) item->selected = false;
}

// Selects each entry with this id and leaves the others as they are, so a single choice needs
// `unselectAllItems` first. No event is sent.
void VelMenuBase::selectItemById(const std::string& id) {
    if (auto items = getItems())
        for (VelMenuItem* item : *items)
            if (item->id == id) item->selected = true;
}

// The whole menu is laid out again whichever entry changed; the argument isn't used.
void VelMenuBase::itemChangeSprite(VelMenuItem*) { updateView(); }

// Takes the collider as centred on the node: a size of 4 by 6 gives (-2, 3).
Vec2 VelMenuBase::getLeftAndUpStartPosition() const {
    Vec2 m = boxCollider ? boxCollider->size : Vec2{};
    return {-m.x / 2, m.y / 2};
}

// Tests a box centred on the entry, edges included. Example for `WidthFromMenuSize`: an entry at
// (0, 2) with a sprite 1 by 0.5 in a menu 4 wide is hit for x from -2 to 2 and y from 1.75 to
// 2.25.
bool VelMenuBase::hitBoxContains(VelMenuItem& item, const Vec2& point) const {
    Vec2 p = item.transform().position().xy();
    auto* renderer = item.node()->get<SpriteRenderer>();
    Vec2 s = renderer ? renderer->bounds().size.xy() : Vec2{};
    Vec2 m = boxCollider ? boxCollider->size : Vec2{};
    Vec2 box;
    switch (collideType) {
        case CollideType::ItemRender:
            box = s;
            break;
        case CollideType::WidthFromMenuSize:
            box = {m.x, s.y};
            break;
        case CollideType::HeightFromMenuSize:
            box = {s.x, m.y};
            break;
        case CollideType::SquareFromColumnAndRow:
            // Set by the grid subclass; while it is zero, an entry is hit just at its exact
            // centre.
            box = columnAndRowPadding;
            break;
    }
    Vec2 h = box * 0.5f;
    return point.x >= p.x - h.x && point.x <= p.x + h.x && point.y >= p.y - h.y && point.y <= p.y + h.y;
}

void VelMenuBase::onPressBegin() {
    if (grab) return;
    grab = true;
    touch = pointerWorld(engine());
    swithAfterActivate = {};
    auto items = getItems();
    if (!items) return;
    // Every entry is tested: where hit boxes overlap, the last one hit wins.
    for (VelMenuItem* item : *items)
        if (hitBoxContains(*item, touch)) activateItem = item;
}

void VelMenuBase::onPressDrag() {
    if (!grab || !mouseDelta) return;
    // The sum is signed, so a press that wanders off and comes back can still end as a tap.
    swithAfterActivate += Vec2{mouseDelta->x(), mouseDelta->y()};
}

void VelMenuBase::onPressEnd() {
    grab = false;
    // Clearing the member here matters because the start of a press doesn't reset it: a later
    // press beside all entries would otherwise activate this one again.
    Ref<VelMenuItem> item = activateItem;
    activateItem = nullptr;
    if (!item || !dragg) return;

    const Vec2 t = swithAfterActivate;
    // Travel counts only along axes the dragger scrolls. With just `scrolledY` set, (0.5, 0.03) is
    // a tap and (0, 0.1) is not; with both set, one short axis is enough, and with neither there
    // is no tap.
    bool tap = (dragg->scrolledX && t.x > -kTapTravel && t.x < kTapTravel) ||
               (dragg->scrolledY && t.y > -kTapTravel && t.y < kTapTravel);
    if (!tap) return;

    // A disabled entry reports the tap but its selection stays unchanged. The entry's own event
    // goes first, and the reference is tested again because a handler may have destroyed it.
    if (!item->isEnable) {
        item->disableItemActivateEvent.invoke(item.get());
        if (item) disableItemActivateEvent.invoke(item.get());
        return;
    }
    // In this mode entries toggle independently of one another, and only the menu's events are
    // sent, not the entry's own.
    if (checkItems) {
        item->selected = !item->selected;
        if (item->selected)
            checkItemEvent.invoke(item.get());
        else
            uncheckItemEvent.invoke(item.get());
        return;
    }
    // Single choice: the selection is complete before any event goes out, so handlers already see
    // the new state.
    if (auto items = getItems())
        for (VelMenuItem* other : *items) other->selected = false;
    item->selected = true;
    item->itemActivateEvent.invoke(item.get());
    if (item) activateItemEvent.invoke(item.get());
}

}  // namespace gz
