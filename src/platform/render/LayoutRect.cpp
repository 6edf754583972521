/*
 * Registers the rectangle's fields and hit-tests world points in the node's own space.
 */
#include "platform/render/LayoutRect.h"

#include <cmath>

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void LayoutRect::describe(TypeInfo<LayoutRect>& t) {
    t.field("width", &LayoutRect::width).field("height", &LayoutRect::height);
}

bool LayoutRect::containsWorld(const Vec2& world) const {
    Affine2 m = transform().worldMatrix().affine2();
    // A node scaled to zero has no inverse map, so it contains no point.
    if (m.determinant() == 0) return false;
    Vec2 local = m.inverse().apply(world);
    return std::abs(local.x) <= width * 0.5f && std::abs(local.y) <= height * 0.5f;
}

void Canvas::describe(TypeInfo<Canvas>&) {}

}  // namespace gz
