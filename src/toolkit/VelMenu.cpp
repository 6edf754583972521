/*
 * Builds a one-line list from the sprite-bearing children of a container and lets the pointer
 * scroll it and pick an entry. The frame upkeep gathers the children into `items` and runs the
 * layout when their number or a layout setting changes. A press remembers the item under the
 * pointer, drag steps move the container and sum the travel, and the release treats a small sum as
 * a tap. `swith` holds the container's scroll offset across presses, while `swithAfterActivate`
 * holds the travel of the current press.
 */
#include "toolkit/VelMenu.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

namespace {

constexpr float kTapTravel = 0.06f;
// This name ties three places together: the release creates marks under it, finds old marks by it,
// and item collection skips it.
constexpr const char* kActivateImage = "ActivateImage";

// Without a main camera the result is the world origin, so a press is then tested at (0, 0).
Vec2 pointerWorld(const Engine& engine) {
    Camera* cam = Camera::main();
    if (!cam) return {};
    return cam->screenToWorld(engine.input().pointer).xy();
}

// An item without a renderer has size zero: it takes no room in the layout and is hit just at its
// exact centre.
Vec2 renderedSize(const Node& item) {
    auto* r = item.get<SpriteRenderer>();
    return r ? r->bounds().size.xy() : Vec2{};
}

}  // namespace

void VelMenu::describe(TypeInfo<VelMenu>& t) {
    t.field("menuType", &VelMenu::menuType)
        .field("rangeType", &VelMenu::rangeType)
        .field("rangePadding", &VelMenu::rangePadding)
        .field("paddingType", &VelMenu::paddingType)
        .field("padding", &VelMenu::padding)
        .field("selectedType", &VelMenu::selectedType)
        .field("onTouchUpType", &VelMenu::onTouchUpType)
        .field("centeredSpeed", &VelMenu::centeredSpeed)
        .field("activateType", &VelMenu::activateType)
        .field("imageWhenActive", &VelMenu::imageWhenActive)
        .field("activateImageZ", &VelMenu::activateImageZ)
        .field("scrolled", &VelMenu::scrolled)
        .field("widthByScreenSize", &VelMenu::widthByScreenSize)
        .field("itemActivateDelegate", &VelMenu::itemActivateDelegate);
}

// The numbers repeat the enumerators' values from the header by hand, so a change there has to be
// made here too.
void VelMenu::registerEnums(TypeRegistry& registry) {
    registry.addEnum<MenuType>({{"Horizontal", 0}, {"Vertical", 1}});
    registry.addEnum<MenuRangeType>({{"ByMenuSize", 0}, {"ByCenter", 1}});
    registry.addEnum<MenuItemPaddingType>({{"ItemRendererSize", 0}, {"OnlyPaddingValue", 1}});
    registry.addEnum<MenuItemSelectedType>({{"None", 0}, {"CenterOnSelected", 1}});
    registry.addEnum<MenuItemOnTouchUpType>({{"None", 0}, {"CenterNearest", 1}});
    registry.addEnum<ItemActivateType>({{"OneItem", 0}, {"AllItem", 1}});
}

std::vector<Node*> VelMenu::qualifyingChildren() const {
    std::vector<Node*> out;
    if (!container) return out;
    for (auto& ch : container->children()) {
        if (ch->isDestroyed() || ch->name == kActivateImage) continue;
        auto* r = ch->get<SpriteRenderer>();
        if (r && r->sprite) out.push_back(ch.get());
    }
    return out;
}

void VelMenu::onFrame() {
    if (!boxCollider) boxCollider = node()->getOrAdd<BoxCollider>();
    if (!container) {
        container = node()->findChild("Container");
        if (!container) container = node()->createChild("Container");
    }

    std::vector<Node*> qualifying = qualifyingChildren();
    // New children go to the end of the list wherever they stand among their siblings; the order
    // check below corrects that.
    for (Node* n : qualifying)
        if (std::find(items.begin(), items.end(), n) == items.end()) items.emplace_back(n);

    // A lost, destroyed or re-ordered item invalidates the list; the next frame collects it again
    // in child order.
    bool stale = qualifying.size() < items.size();
    // After the loop above `items` holds at least every qualifying child, so when neither list is
    // shorter the sizes match and the index stays in range. Example: C inserted between A and B
    // gives items A, B, C against children A, C, B; index 1 differs and the list is dropped.
    for (size_t i = 0; !stale && i < qualifying.size(); ++i) stale = items[i] != qualifying[i];
    if (stale) {
        items.clear();
        // Zeroing the count as well makes the next collection look like a change, so the new order
        // is laid out even if the number of items is the same as before.
        lastItemsCount = 0;
    }

    if (widthByScreenSize) {
        if (Camera* cam = Camera::main()) {
            // The orthographic size is half the view height, so size 5 at aspect 0.5 gives a width
            // of 5.
            float w = 2.0f * cam->orthographicSize * cam->aspect();
            if (boxCollider->size.x != w) {
                boxCollider->size = {w, boxCollider->size.y};
                layout();
            }
        }
    }

    auto count = static_cast<int32_t>(items.size());
    if (count != lastItemsCount || menuType != lastMenuType || paddingType != lastPaddingType ||
        rangeType != lastRangeType || padding != lastPadding || rangePadding != lastRangePadding) {
        lastItemsCount = count;
        lastMenuType = menuType;
        lastPaddingType = paddingType;
        lastRangeType = rangeType;
        lastPadding = padding;
        lastRangePadding = rangePadding;
        layout();
    }
}

// Walks along the list with `q` as the current centre and `o` as the distance to the next. Example
// by size: menu width 10, range padding 1, items 2 and 4 wide, padding 0.5. The first centre is 1
// + 1 - 5 = -3, the second is -3 + 1 + 0.5 + 2 = 0.5, which leaves a gap of 0.5 between them.
void VelMenu::layout() {
    if (items.empty() || !container || !boxCollider) return;
    const Vec2 m = boxCollider->size;
    const size_t n = items.size();
    std::vector<Vec2> sizes(n);
    for (size_t i = 0; i < n; ++i) sizes[i] = items[i] ? renderedSize(*items[i]) : Vec2{};

    // The container goes back to the origin; `swith` is kept, so the next drag step restores it.
    container->transform.setLocalPosition({0, 0, 0});

    const bool bySize = paddingType == MenuItemPaddingType::ItemRendererSize;
    // Both axes are summed, but scrolling reads just the one along the list. In the example above
    // the total width is 2 + 4 + 0.5 = 6.5; with `OnlyPaddingValue` the total consists of the gaps
    // alone.
    totalSize = {};
    if (bySize)
        for (const Vec2& s : sizes) totalSize += s;
    if (n > 1) totalSize += Vec2{padding, padding} * static_cast<float>(n - 1);

    // With `ByCenter` the start stays at zero, so the first item's centre sits on the container's
    // origin.
    Vec2 start;
    if (rangeType == MenuRangeType::ByMenuSize) {
        start = isRow() ? Vec2{rangePadding.x + sizes[0].x / 2 - m.x / 2, 0}
                        : Vec2{0, m.y / 2 - sizes[0].y / 2 - rangePadding.y};
    }

    const float z = transform().localPosition().z;
    Vec2 q = start, o;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) {
            if (bySize)
                o = isRow() ? Vec2{o.x + padding + sizes[i].x / 2, 0} : Vec2{0, o.y + padding + sizes[i].y / 2};
            else
                o = isRow() ? Vec2{padding, 0} : Vec2{0, padding};
        }
        // Columns grow downwards, hence the minus on y.
        q = {q.x + o.x, q.y - o.y};
        if (items[i]) items[i]->transform.setLocalPosition({q.x, q.y, z});
        // Half of this item is carried over; the next round adds the padding and half of its own
        // size.
        if (bySize) o = isRow() ? Vec2{sizes[i].x / 2, 0} : Vec2{0, sizes[i].y / 2};
    }
}

void VelMenu::onPressBegin() {
    // A second press that begins before the first has ended is ignored, so it can't replace the
    // remembered item or reset the travel.
    if (grab) return;
    grab = true;
    touch = oldTouch = pointerWorld(engine());
    swithAfterActivate = {};
    activateItem = nullptr;
    // The loop doesn't stop at a hit, so where items overlap the later one wins.
    for (auto& item : items) {
        if (!item) continue;
        Vec2 p = item->transform.position().xy();
        Vec2 h = renderedSize(*item) * 0.5f;
        if (touch.x >= p.x - h.x && touch.x <= p.x + h.x && touch.y >= p.y - h.y && touch.y <= p.y + h.y)
            activateItem = item;
    }
}

void VelMenu::onPressDrag() {
    if (!grab || !container || !boxCollider) return;
    const Vec2 m = boxCollider->size;
    const Vec2 inner{m.x - 2 * rangePadding.x, m.y - 2 * rangePadding.y};
    // Content shorter than the space inside the range padding doesn't scroll. The travel isn't
    // summed either, so it stays at zero for the release.
    if (isRow() ? totalSize.x < inner.x : totalSize.y < inner.y) return;

    touch = pointerWorld(engine());
    Vec2 d = touch - oldTouch;
    d = isRow() ? Vec2{d.x, 0} : Vec2{0, d.y};
    if (!scrolled) d = {};
    // Travel is summed before the offset is clamped, so pulling against the end of the list still
    // counts as movement.
    swithAfterActivate += d;
    swith += d;

    if (isRow()) {
        // Keeps the offset between the two ends of the content. Example: width 10, range padding 1
        // and content 12 allow -4 to 0. A column is mirrored, with 0 to 4 for the same numbers.
        if (swith.x > 0)
            swith.x = 0;
        else if (swith.x + totalSize.x < inner.x)
            swith.x = m.x - totalSize.x - 2 * rangePadding.x;
    } else {
        if (swith.y < 0)
            swith.y = 0;
        else if (totalSize.y - swith.y < inner.y)
            swith.y = totalSize.y - m.y + 2 * rangePadding.y;
    }
    container->transform.setLocalPosition({swith.x, swith.y, container->transform.localPosition().z});
    oldTouch = touch;
}

void VelMenu::onPressEnd() {
    grab = false;
    // The item is moved to a local and the member cleared before handlers run, so nothing of this
    // press is left for the next one.
    Ref<Node> item = activateItem;
    activateItem = nullptr;
    if (!item) return;
    float travel = isRow() ? swithAfterActivate.x : swithAfterActivate.y;
    if (!(travel > -kTapTravel && travel < kTapTravel)) return;

    itemActivateDelegate.invoke(item.get());
    if (!item) return;  // a handler destroyed it
    if (activateType == ItemActivateType::OneItem) {
        // Old marks go from all items, the tapped one included, before the new mark is made;
        // `AllItem` skips this and keeps them.
        for (auto& other : items) {
            if (!other) continue;
            for (auto& ch : other->children())
                if (!ch->isDestroyed() && ch->name == kActivateImage) ch->destroy();
        }
    }
    if (imageWhenActive) {
        Node* mark = item->createChild(kActivateImage);
        mark->transform.setLocalPosition({0, 0, activateImageZ});
        mark->add<SpriteRenderer>()->setSprite(imageWhenActive);
    }
}

}  // namespace gz
