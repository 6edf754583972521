/*
 * Turns the visible screen size into one factor and writes it to the entry scale and padding of
 * the menu on the same node. It changes fields without calling a layout itself.
 */
#include "toolkit/VelMenuItemScaller.h"

#include "platform/reflect/TypeRegistry.h"
#include "toolkit/PositionByScreen.h"
#include "toolkit/VelMenuBase.h"
#include "toolkit/VelMenuColumnsAndRows.h"
#include "toolkit/VelMenuHorizontal.h"
#include "toolkit/VelMenuVertical.h"

namespace gz {

void VelMenuItemScaller::describe(TypeInfo<VelMenuItemScaller>& t) {
    t.field("scaller", &VelMenuItemScaller::scaller)
        .field("scaleMultiplier", &VelMenuItemScaller::scaleMultiplier)
        .field("maxScreenEdge", &VelMenuItemScaller::maxScreenEdge)
        .field("maxScale", &VelMenuItemScaller::maxScale)
        .field("minScale", &VelMenuItemScaller::minScale)
        .field("paddingMultiplier", &VelMenuItemScaller::paddingMultiplier);
}

void VelMenuItemScaller::update() {
    auto v = PositionByScreen::visibleSize(engine());
    if (!v) return;
    // Changing a multiplier or scale limit alone does not pass this check; the new value is used
    // at the next change of size or `scaller`.
    if (v->width == previousWidth && v->height == previousHeight && scaller == previousScaller) return;
    previousWidth = v->width;
    previousHeight = v->height;
    previousScaller = scaller;
    // The new state is already recorded, so switching on later counts as a change. Switching off
    // leaves the last scale and padding in place.
    if (!scaller) return;

    const float s = PositionByScreen::screenScale(*v, scaleMultiplier, maxScreenEdge, minScale, maxScale);
    if (auto* menu = node()->get<VelMenuBase>()) menu->scaleItem = {s, s, menu->scaleItem.z};
    // A row's pitch takes no multiplier.
    if (auto* vertical = node()->get<VelMenuVertical>()) vertical->padding = s * paddingMultiplier.y;
    // With s = 0.8 and paddingMultiplier.y = 1.5, a column gets a padding of 1.2 but a row gets
    // 0.8.
    if (auto* horizontal = node()->get<VelMenuHorizontal>()) horizontal->padding = s;
    if (auto* grid = node()->get<VelMenuColumnsAndRows>())
        grid->padding = {s * paddingMultiplier.x, s * paddingMultiplier.y};
}

}  // namespace gz
