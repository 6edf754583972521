#pragma once
// A menu of one row, scrolling sideways, exactly as far as its entries overflow the
// menu's collider. With `fitPitchPoints` set, overflowing entries first shrink together until all
// fit the row, as long as each keeps that many points of it (a target a finger or a pointer still
// hits); only a row too short for that scrolls.

#include "toolkit/VelMenuBase.h"

namespace gz {

class VelMenuHorizontal : public VelMenuBase {
public:
    enum class MenuItemPaddingType : int32_t { ItemRendererSize = 0, OnlyPaddingValue = 1 };

    // Entries edge to edge plus `padding`, or a fixed pitch of `padding` from centre to centre.
    MenuItemPaddingType paddingType = MenuItemPaddingType::ItemRendererSize;
    float padding = 0;
    float fitPitchPoints = 0;  // 0: entries keep their size and the row scrolls

    static void describe(TypeInfo<VelMenuHorizontal>& t);
    static void registerEnums(TypeRegistry& registry);

    void onStart() override;
    void onFrame() override;
    void updateView() override;

private:
    // The factor the entries are shrunk by now (1: their own size), found by fitScale().
    float fitScale(float naturalWidths, float gaps, float room, size_t count) const;
    float fitScale_ = 1;
    // How many points of the screen a world unit takes now (0 without a main camera).
    float pointsPerUnit() const;
    float lastPointsPerUnit = 0;
    MenuItemPaddingType lastPaddingType = MenuItemPaddingType::ItemRendererSize;
    float lastPadding = 0;
};

}  // namespace gz
