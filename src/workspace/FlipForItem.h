#pragma once
// The flip handle of a sticker, at the bottom-left; bound to StickerItem.setFlip() by the scene.

#include "workspace/CornerHandle.h"

namespace gz {

template <class T>
class TypeInfo;

class FlipForItem : public CornerHandle {
public:
    Ref<Node> flipButton;

    static void describe(TypeInfo<FlipForItem>& t);

protected:
    Ref<Node>& handle() override { return flipButton; }
    Vec2 corner() const override { return {-1, -1}; }
};

}  // namespace gz
