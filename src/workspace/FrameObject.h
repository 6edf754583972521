#pragma once
// The orange selection outline of a text item: the same rectangle as a sticker's, but taken from
// the item's collider every frame, so it grows with the text in the frame a character is typed.

#include <array>

#include "platform/core/Component.h"
#include "platform/input/BoxCollider.h"
#include "platform/render/LayoutRect.h"
#include "platform/render/LineRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

class FrameObject : public Component {
public:
    Ref<LayoutRect> target;
    Ref<BoxCollider> boxCollider;
    float zOrder = -0.001f;

    static void describe(TypeInfo<FrameObject>& t);

    void init();

    void onActivate() override { onFrame(); }
    void onFrame() override;

private:
    Ref<LineRenderer> line;
    std::array<Vec3, 5> vertex{};
};

}  // namespace gz
