/*
 * Gives a node a box for hit tests, sized from its sprite when the spriteExtent hook is set and
 * reports one. containsWorld() brings a world point into the local frame, while bounds() takes the
 * box's corners out to the world.
 */
#include "platform/input/BoxCollider.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"

namespace gz {

std::function<bool(const Node&, Vec2&, Vec2&)> BoxCollider::spriteExtent;

void BoxCollider::describe(TypeInfo<BoxCollider>& t) { t.field("size", &BoxCollider::size).field("offset", &BoxCollider::offset); }

void BoxCollider::onCreate() { fitToSprite(); }

bool BoxCollider::fitToSprite() {
    Vec2 s, o;
    // On failure size and offset keep their earlier values.
    if (!spriteExtent || !spriteExtent(*node(), s, o)) return false;
    size = s;
    offset = o;
    fittedFromSprite = true;
    return true;
}

bool BoxCollider::containsWorld(const Vec2& world) const {
    Mat34 m = transform().worldMatrix();
    Affine2 inv = m.affine2().inverse();
    if (m.affine2().determinant() == 0) return false;
    // Size is the full width: with size.x 2 and offset.x 0.5, local x from -0.5 to 1.5 is inside.
    Vec2 local = inv.apply(world) - offset;
    // Edges count as inside.
    return std::abs(local.x) <= size.x * 0.5f && std::abs(local.y) <= size.y * 0.5f;
}

Bounds BoxCollider::bounds() const {
    Mat34 m = transform().worldMatrix();
    Affine2 a = m.affine2();
    Vec2 h = size * 0.5f;
    Vec2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (auto& c : corners) {
        Vec2 p = a.apply(c + offset);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {Vec3{(lo + hi) * 0.5f, m.t.z}, Vec3{hi - lo, 0}};
}

}  // namespace gz
