/*
 * Places a menu's entries in a grid of fixed cells and sets the dragger to scroll along the
 * direction in which the grid grows. The base upkeep runs first and provides entries, collider and
 * dragger; after it a change of line length, cell pitch or direction starts a new layout. The cell
 * pitch is also copied to the base, which uses it as a hit box.
 */
#include "toolkit/VelMenuColumnsAndRows.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"
#include "toolkit/VelDragg.h"

namespace gz {

void VelMenuColumnsAndRows::describe(TypeInfo<VelMenuColumnsAndRows>& t) {
    t.field("menuType", &VelMenuColumnsAndRows::menuType)
        .field("maxItemsCountInLine", &VelMenuColumnsAndRows::maxItemsCountInLine)
        .field("padding", &VelMenuColumnsAndRows::padding);
}

void VelMenuColumnsAndRows::registerEnums(TypeRegistry& registry) {
    registry.addEnum<MenuType>({{"Horizontal", 0}, {"Vertical", 1}});
}

void VelMenuColumnsAndRows::onStart() {
    onFrame();
    // Needed when the settings equal the remembered defaults: the upkeep then sees no change and
    // copies nothing, and the cell hit box would stay at zero.
    columnAndRowPadding = padding;
}

void VelMenuColumnsAndRows::onFrame() {
    VelMenuBase::onFrame();
    // Leaves the remembered values alone, so a change made meanwhile is still noticed once the
    // line length is positive.
    if (maxItemsCountInLine <= 0) return;
    if (maxItemsCountInLine != previousMaxItemsCountInLine || padding != previousPadding ||
        menuType != previousMenuType) {
        previousMaxItemsCountInLine = maxItemsCountInLine;
        previousPadding = padding;
        previousMenuType = menuType;
        columnAndRowPadding = padding;
        updateView();
    }
}

void VelMenuColumnsAndRows::updateView() {
    auto items = getItems();
    // The base triggers a layout whatever k holds; a grid without a line length has none.
    if (!items || maxItemsCountInLine < 1) return;
    const Vec2 m = getBoxCollider() ? getBoxCollider()->size : Vec2{};
    const Vec2 corner = getLeftAndUpStartPosition();
    const float sep = startEndPadding;
    const float z = transform().localPosition().z;
    const int32_t k = maxItemsCountInLine;
    const Vec2 p = padding;
    const auto n = static_cast<int32_t>(items->size());
    VelDragg* drag = getDragg();

    if (menuType == MenuType::Vertical) {
        for (int32_t j = 0; j < n; ++j) {
            // Entries fill row by row: with k = 3, entry 5 gets column 2, row 1. Columns are
            // centred on x = 0, so a pitch of 2 puts them at -2, 0 and 2.
            float column = static_cast<float>(j % k), row = static_cast<float>(j / k);
            (*items)[j]->transform().setLocalPosition(
                {p.x * column - p.x * static_cast<float>(k - 1) / 2, corner.y - sep - p.y * row, z});
        }
        // The entries are placed even before a dragger exists; only the scroll setup is skipped.
        if (!drag) return;
        drag->limited = true;
        // The base also reads these two flags on release to choose the axis for telling a tap from
        // a scroll.
        drag->scrolledX = false;
        drag->scrolledY = true;
        drag->zOrderControlled = false;
        float lastRow = n > 0 ? static_cast<float>((n - 1) / k) : 0.0f;
        // Example: 10 entries, k = 3, pitch 2, height 5, end padding 0.5. The last row is 3, so
        // the limit is 6 - 5 + 1 = 2. Content that fits gives 0 and doesn't scroll.
        drag->setPropertyLimit({0, 0, 0, std::max(p.y * lastRow - m.y + 2 * sep, 0.0f)});
        return;
    }

    // With 7 entries and k = 3 this is 9 / 3 = 3, giving rows of 3, 3 and 1. An empty menu gives
    // 0, but the loop that divides by it then doesn't run.
    const int32_t perRow = (n + k - 1) / k;  // ceil(n / k)
    for (int32_t j = 0; j < n; ++j) {
        float column = static_cast<float>(j % perRow), row = static_cast<float>(j / perRow);
        (*items)[j]->transform().setLocalPosition(
            {corner.x + sep + p.x * column, p.y * static_cast<float>(k - 1) / 2 - p.y * row, z});
    }
    if (!drag) return;
    drag->limited = true;
    drag->scrolledX = true;
    drag->scrolledY = false;
    // The limit is negative because the content moves left. Three columns of pitch 2 in a width of
    // 4 with end padding 0.5 give -(6 - 4 + 1) = -3.
    drag->setPropertyLimit({-std::max(p.x * static_cast<float>(perRow) - m.x + 2 * sep, 0.0f), 0, 0, 0});
}

}  // namespace gz
