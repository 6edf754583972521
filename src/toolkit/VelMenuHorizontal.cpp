#include "toolkit/VelMenuHorizontal.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/VelDragg.h"

namespace gz {

void VelMenuHorizontal::describe(TypeInfo<VelMenuHorizontal>& t) {
    t.field("paddingType", &VelMenuHorizontal::paddingType).field("padding", &VelMenuHorizontal::padding);
}

void VelMenuHorizontal::registerEnums(TypeRegistry& registry) {
    registry.addEnum<MenuItemPaddingType>({{"ItemRendererSize", 0}, {"OnlyPaddingValue", 1}});
}

void VelMenuHorizontal::onStart() {
    onFrame();
    updateView();
}

void VelMenuHorizontal::onFrame() {
    VelMenuBase::onFrame();
    if (paddingType != lastPaddingType || padding != lastPadding) {
        lastPaddingType = paddingType;
        lastPadding = padding;
        updateView();
    }
}

void VelMenuHorizontal::updateView() {
    auto items = getItems();
    if (!items || items->empty()) return;
    const Vec2 m = getBoxCollider() ? getBoxCollider()->size : Vec2{};
    const float left = getLeftAndUpStartPosition().x;
    const float sep = startEndPadding;
    const float z = transform().localPosition().z;
    const bool bySize = paddingType == MenuItemPaddingType::ItemRendererSize;
    const size_t n = items->size();

    float a = 0;
    for (size_t i = 0; i < n; ++i) {
        VelMenuItem* item = (*items)[i];
        auto* r = item->node()->get<SpriteRenderer>();
        float w = r ? r->bounds().size.x : 0;
        if (bySize) a += w / 2;
        item->transform().setLocalPosition({left + sep + a, 0, z});
        if (bySize) a += w / 2;
        if (i + 1 < n) a += padding;
    }

    VelDragg* drag = getDragg();
    if (!drag) return;
    drag->limited = true;
    drag->scrolledX = true;
    drag->scrolledY = false;
    drag->zOrderControlled = false;
    float overflow = bySize ? a - m.x : padding * static_cast<float>(n - 1) - m.x;
    drag->setPropertyLimit({-std::max(overflow + 2 * sep, 0.0f), 0, 0, 0});
}

}  // namespace gz
