#pragma once
// A menu of one row, scrolling sideways, exactly as far as its entries overflow the
// menu's collider.

#include "toolkit/VelMenuBase.h"

namespace gz {

class VelMenuHorizontal : public VelMenuBase {
public:
    enum class MenuItemPaddingType : int32_t { ItemRendererSize = 0, OnlyPaddingValue = 1 };

    // Entries edge to edge plus `padding`, or a fixed pitch of `padding` from centre to centre.
    MenuItemPaddingType paddingType = MenuItemPaddingType::ItemRendererSize;
    float padding = 0;

    static void describe(TypeInfo<VelMenuHorizontal>& t);
    static void registerEnums(TypeRegistry& registry);

    void onStart() override;
    void onFrame() override;
    void updateView() override;

private:
    MenuItemPaddingType lastPaddingType = MenuItemPaddingType::ItemRendererSize;
    float lastPadding = 0;
};

}  // namespace gz
