#pragma once
// A menu laid out as a grid of fixed cells: k columns scrolling up and down (`Vertical`), or k rows
// scrolling sideways (`Horizontal`).

#include "toolkit/VelMenuBase.h"

namespace gz {

class VelMenuColumnsAndRows : public VelMenuBase {
public:
    enum class MenuType : int32_t { Horizontal = 0, Vertical = 1 };

    MenuType menuType = MenuType::Vertical;
    // k: columns (Vertical) or rows (Horizontal); at least 1.
    int32_t maxItemsCountInLine = 1;
    // Cell pitch: x between columns, y between rows.
    Vec2 padding{1, 1};

    static void describe(TypeInfo<VelMenuColumnsAndRows>& t);
    static void registerEnums(TypeRegistry& registry);

    void onStart() override;
    void onFrame() override;
    void updateView() override;

    Vec2 getColumnAndRowPadding() const { return columnAndRowPadding; }

private:
    MenuType previousMenuType = MenuType::Vertical;
    int32_t previousMaxItemsCountInLine = 1;
    Vec2 previousPadding{1, 1};
};

}  // namespace gz
