/*
 * Fits a ring to the brush by comparing two widths in world units: the brush's diameter and the
 * ring sprite's own width. Each frame brushWorldDiameter converts the diameter from picture
 * pixels, onFrame scales the node by the ratio and, when following, moves it to the pointer and
 * asks reaches whether to show it. Hiding goes through the ring's alpha, so the node itself stays
 * active.
 */
#include "cutout/BrushCursor.h"

#include <algorithm>

#include "cutout/ImageCrop.h"
#include "cutout/ShadowCrop.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace gz {

void BrushCursor::describe(TypeInfo<BrushCursor>& t) {
    t.field("imageCrop", &BrushCursor::imageCrop)
        .field("shadowCrop", &BrushCursor::shadowCrop)
        .field("followPointer", &BrushCursor::followPointer);
}

float BrushCursor::brushWorldDiameter() const {
    if (imageCrop && imageCrop->_spriteRenderer && imageCrop->_image && imageCrop->_image->picture()) {
        const float pictureWidth = static_cast<float>(imageCrop->_image->picture()->width());
        // A diameter of 40 pixels on a picture 400 pixels wide, shown 5 units wide, is 40 * 5 /
        // 400 = 0.5 units.
        return static_cast<float>(imageCrop->diameter) * imageCrop->_spriteRenderer->bounds().size.x / pictureWidth;
    }
    if (shadowCrop && shadowCrop->box && shadowCrop->transparent) {
        // The mask brush raises a diameter below 2 to 2 when it paints.
        const float d = static_cast<float>(std::max(shadowCrop->diameter, 2));
        return d * shadowCrop->box->bounds().size.x / static_cast<float>(shadowCrop->transparent->width());
    }
    return 0;
}

bool BrushCursor::reaches(const Vec2& point, float radius) const {
    Bounds b;
    if (imageCrop && imageCrop->_spriteRenderer)
        b = imageCrop->_spriteRenderer->bounds();
    else if (shadowCrop && shadowCrop->box)
        b = shadowCrop->box->bounds();
    else
        return false;
    // The size is the full extent, so twice the radius adds one radius on each side: a picture 5
    // wide with a radius of 0.25 is tested as 5.5.
    b.size = b.size + Vec3{2 * radius, 2 * radius, 0};
    return b.contains2D(point);
}

void BrushCursor::onFrame() {
    auto* ring = node()->get<SpriteRenderer>();
    if (!ring || !ring->sprite) return;
    const float diameter = brushWorldDiameter();
    // Taken from the sprite and not the renderer, so the scale set below does not feed into the
    // next frame's ratio.
    const float own = ring->sprite->bounds().size.x;
    bool visible = diameter > 0 && own > 0;
    if (visible) {
        const float k = diameter / own;
        transform().setLossyScale({k, k, 1});
    }
    if (followPointer) {
        const InputState& in = engine().input();
        Viewpoint* view = engine().mainView();
        visible = visible && view && in.pointerPresent;
        if (visible) {
            const Vec3 p = view->screenToWorld(in.pointer);
            transform().setPosition({p.x, p.y, transform().position().z});
            visible = reaches(p.xy(), diameter * 0.5f);
        }
    }
    ring->setAlpha(visible ? 1.0f : 0.0f);
}

}  // namespace gz
