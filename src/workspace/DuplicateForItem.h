#pragma once
// The duplicate handle of a sticker, at the top-right; bound to StickerItem.duplicate() by the scene.

#include "workspace/CornerHandle.h"

namespace gz {

template <class T>
class TypeInfo;

class DuplicateForItem : public CornerHandle {
public:
    Ref<Node> duplicateButton;

    static void describe(TypeInfo<DuplicateForItem>& t);

protected:
    Ref<Node>& handle() override { return duplicateButton; }
    Vec2 corner() const override { return {1, 1}; }
};

}  // namespace gz
