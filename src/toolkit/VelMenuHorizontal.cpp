/*
 * Places the menu's entries left to right and sets the scroll range of the menu's VelDragg to
 * match their overflow. The frame step compares the padding mode, the padding and the points per
 * world unit with the values last seen, and calls updateView() when one differs. updateView() may
 * first rescale the entries by the factor from fitScale(), then measures and places them.
 * fitScale_ remembers the factor already applied, so a later layout can take it out again.
 */
#include "toolkit/VelMenuHorizontal.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "toolkit/VelDragg.h"

namespace gz {

void VelMenuHorizontal::describe(TypeInfo<VelMenuHorizontal>& t) {
    t.field("paddingType", &VelMenuHorizontal::paddingType)
        .field("padding", &VelMenuHorizontal::padding)
        .field("fitPitchPoints", &VelMenuHorizontal::fitPitchPoints);
}

void VelMenuHorizontal::registerEnums(TypeRegistry& registry) {
    registry.addEnum<MenuItemPaddingType>({{"ItemRendererSize", 0}, {"OnlyPaddingValue", 1}});
}

// The explicit updateView() is needed because onFrame() sees no difference while the padding
// fields still hold their defaults.
void VelMenuHorizontal::onStart() {
    onFrame();
    updateView();
}

void VelMenuHorizontal::onFrame() {
    VelMenuBase::onFrame();
    // A window moved to another screen or resized to the same shape keeps the row's world width
    // but not its size in points, which decides whether all entries fit.
    const float points = fitPitchPoints > 0 ? pointsPerUnit() : 0;
    if (paddingType != lastPaddingType || padding != lastPadding || points != lastPointsPerUnit) {
        lastPaddingType = paddingType;
        lastPadding = padding;
        lastPointsPerUnit = points;
        updateView();
    }
}

float VelMenuHorizontal::pointsPerUnit() const {
    Camera* cam = Camera::main();
    if (!cam || cam->viewHeight() <= 0) return 0;
    // 1080 pixels over a view 10 units high, at 2 pixels per point, give 54 points per unit.
    return static_cast<float>(cam->pixelHeight()) / cam->viewHeight() / engine().pixelsPerPoint();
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

    if (bySize && fitPitchPoints > 0) {
        float natural = 0;
        // Measured bounds already contain the applied factor: a width of 0.8 at factor 0.5 counts
        // as 1.6.
        for (VelMenuItem* item : *items)
            if (auto* r = item->node()->get<SpriteRenderer>()) natural += r->bounds().size.x / fitScale_;
        const float k = fitScale(natural, padding * static_cast<float>(n - 1), m.x - 2 * sep, n);
        if (k != fitScale_) {
            for (VelMenuItem* item : *items) {
                const Vec3 s = item->transform().localScale();
                item->transform().setLocalScale({s.x / fitScale_ * k, s.y / fitScale_ * k, s.z});
            }
            fitScale_ = k;
        }
    }

    // Widths 2 and 4 with padding 1 put the centres at 1 and 5 and leave `a` at 7; a fixed pitch
    // of 1 puts them at 0 and 1.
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
    // A total of 7 in a collider 5 wide with margins of 0.5 gives a limit of -3, negative because
    // the row scrolls left; a row that fits gets 0.
    float overflow = bySize ? a - m.x : padding * static_cast<float>(n - 1) - m.x;
    drag->setPropertyLimit({-std::max(overflow + 2 * sep, 0.0f), 0, 0, 0});
}

// Gaps are not shrunk, so widths 10, gaps 2 and room 8 give (8 - 2) / 10 = 0.6. With 4 entries at
// 50 points per unit the pitch is 100 points, and 0.6 is returned if fitPitchPoints is at most
// 100, otherwise 1.
float VelMenuHorizontal::fitScale(float naturalWidths, float gaps, float room, size_t count) const {
    if (naturalWidths <= 0 || naturalWidths + gaps <= room) return 1;
    const float k = (room - gaps) / naturalWidths;
    if (k <= 0 || count == 0) return 1;
    const float pitch = room / static_cast<float>(count) * pointsPerUnit();
    return pitch >= fitPitchPoints ? k : 1;
}

}  // namespace gz
