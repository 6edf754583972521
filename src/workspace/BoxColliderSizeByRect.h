#pragma once
// Keeps the node's box collider as large as a layout rectangle (a text item's box), adding a
// collider to the node if it has none.

#include "platform/core/Component.h"
#include "platform/input/BoxCollider.h"
#include "platform/render/LayoutRect.h"

namespace gz {

template <class T>
class TypeInfo;

class BoxColliderSizeByRect : public Component {
public:
    Ref<LayoutRect> layoutRect;

    static void describe(TypeInfo<BoxColliderSizeByRect>& t);

    void onStart() override { resize(); }
    void onFrame() override { resize(); }

private:
    void resize();
    Ref<BoxCollider> boxCollider;
};

}  // namespace gz
