#pragma once
// Keeps the close handle at the top-left corner of its item.

#include "workspace/CornerHandle.h"

namespace gz {

template <class T>
class TypeInfo;

class CloseForItem : public CornerHandle {
public:
    Ref<Node> closeButton;

    static void describe(TypeInfo<CloseForItem>& t);

protected:
    Ref<Node>& handle() override { return closeButton; }
    Vec2 corner() const override { return {-1, 1}; }
};

}  // namespace gz
