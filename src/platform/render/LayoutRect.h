#pragma once
// UI layer: a node's layout rectangle (width and height in its local units, pivot at the centre) and
// the world-space canvas that UI texts are drawn in.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gz {

template <class T>
class TypeInfo;

class LayoutRect : public Component {
public:
    float width = 100;
    float height = 100;
    static void describe(TypeInfo<LayoutRect>& t);
    Vec2 size() const { return {width, height}; }
    void setSize(const Vec2& s) {
        if (s.x == width && s.y == height) return;
        width = s.x;
        height = s.y;
        redraw::mark();
    }
    // Whether a world point lies inside the rectangle (its full world placement, edges included).
    bool containsWorld(const Vec2& world) const;
};

// Marks the root of world-space UI; UI elements below it draw in tree order with the sprites.
class Canvas : public Component {
public:
    static void describe(TypeInfo<Canvas>& t);
};

}  // namespace gz
