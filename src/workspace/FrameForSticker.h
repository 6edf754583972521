#pragma once
// The orange selection outline of a sticker or the photo item: a closed rectangle around the
// sprite's box, measured once when the item is built, drawn in the outline node's frame so it turns
// and scales with the item.

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/LineRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

// The five points of a closed rectangle centred on the origin (top-left first and last).
std::array<Vec3, 5> outlinePoints(const Vec2& size, float z);
// A line renderer on `node` in the outline style (0.04 wide, opaque orange, local space).
LineRenderer* addOutlineLine(Node& node);

class FrameForSticker : public Component {
public:
    Ref<Node> target;
    float zOrder = -0.001f;

    static void describe(TypeInfo<FrameForSticker>& t);

    void init();

    void onActivate() override { onFrame(); }
    void onFrame() override;

private:
    Vec2 size;
    Ref<LineRenderer> line;
    std::array<Vec3, 5> vertex{};
};

}  // namespace gz
