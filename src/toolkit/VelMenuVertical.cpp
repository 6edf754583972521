/*
 * Stacks the menu's entries from the top down and sets the menu's VelDragg to scroll vertically by
 * their overflow. The frame step calls updateView() when the padding mode or padding differs from
 * the last value seen. Placement and scroll range must agree on the stack's height, since the
 * range decides how far the last entry can be brought into view.
 */
#include "toolkit/VelMenuVertical.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/VelDragg.h"

namespace gz {

void VelMenuVertical::describe(TypeInfo<VelMenuVertical>& t) {
    t.field("paddingType", &VelMenuVertical::paddingType).field("padding", &VelMenuVertical::padding);
}

void VelMenuVertical::registerEnums(TypeRegistry& registry) {
    registry.addEnum<MenuItemPaddingType>({{"ItemRendererSize", 0}, {"OnlyPaddingValue", 1}});
}

void VelMenuVertical::onStart() {
    // Fields left at their defaults cause no layout in this call, hence the separate updateView()
    // after it.
    onFrame();
    updateView();
}

void VelMenuVertical::onFrame() {
    VelMenuBase::onFrame();
    if (paddingType != lastPaddingType || padding != lastPadding) {
        lastPaddingType = paddingType;
        lastPadding = padding;
        updateView();
    }
}

void VelMenuVertical::updateView() {
    auto items = getItems();
    if (!items || items->empty()) return;
    const Vec2 m = getBoxCollider() ? getBoxCollider()->size : Vec2{};
    const float top = getLeftAndUpStartPosition().y;
    const float sep = startEndPadding;
    const float z = transform().localPosition().z;
    const bool bySize = paddingType == MenuItemPaddingType::ItemRendererSize;
    const size_t n = items->size();
    auto heightOf = [](VelMenuItem* item) {
        auto* r = item->node()->get<SpriteRenderer>();
        return r ? r->bounds().size.y : 0.0f;
    };

    // Unlike the row, a fixed pitch still puts the first entry's top edge (not its centre) on the margin.
    float c = 0;
    // Heights 2 and 4 with padding 1 put the centres 1 and 5 below the margin and leave `c` at 7.
    // A fixed pitch of 5 puts them at 1 and 6 and leaves `c` at 8.
    for (size_t i = 0; i < n; ++i) {
        VelMenuItem* item = (*items)[i];
        float h = heightOf(item);
        if (bySize || i == 0) c += h / 2;
        item->transform().setLocalPosition({0, top - sep - c, z});
        if (bySize) c += h / 2;
        if (i + 1 < n)
            c += padding;
        else if (!bySize)
            c += h / 2;
    }

    VelDragg* drag = getDragg();
    if (!drag) return;
    drag->limited = true;
    drag->scrolledX = false;
    drag->scrolledY = true;
    drag->zOrderControlled = false;
    // For a fixed pitch the height is half the first entry, the pitches and half the last: 1 + 5 +
    // 2 = 8 in that example. A collider 6 high with margins of 0.5 then gives a limit of 3,
    // positive because the column scrolls up.
    float overflow =
        bySize ? c - m.y
               : heightOf(items->front()) / 2 + padding * static_cast<float>(n - 1) + heightOf(items->back()) / 2 - m.y;
    drag->setPropertyLimit({0, 0, 0, std::max(overflow + 2 * sep, 0.0f)});
}

}  // namespace gz
