#pragma once
// A 2D box that receives pointer presses: size and offset in the node's local frame. Hit tests use
// the oriented box (the node's full world placement); `bounds()` is the axis-aligned world box.

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gz {

class TypeRegistry;
template <class T>
class TypeInfo;

class BoxCollider : public Component {
public:
    Vec2 size{1, 1};
    Vec2 offset;

    static void describe(TypeInfo<BoxCollider>& t);

    // Fitted to the node's sprite when added to a node that shows one.
    void onCreate() override;
    // Fits size and offset to the node's sprite; false when the node shows none.
    bool fitToSprite();
    bool containsWorld(const Vec2& world) const;
    Bounds bounds() const;
    float worldZ() const { return transform().position().z; }

    // Set by the render module: local size and offset of the sprite a node shows.
    static std::function<bool(const Node&, Vec2& size, Vec2& offset)> spriteExtent;
    // Set by the render module to avoid refitting when a scene file gives the size explicitly.
    bool fittedFromSprite = false;
};

}  // namespace gz
