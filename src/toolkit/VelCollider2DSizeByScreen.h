#pragma once
// Keeps its node's box collider as wide as the visible screen (W = H × the main camera's aspect).

#include "platform/core/Component.h"
#include "platform/input/BoxCollider.h"

namespace gz {

template <class T>
class TypeInfo;

class VelCollider2DSizeByScreen : public Component {
public:
    bool screenWidth = false;

    static void describe(TypeInfo<VelCollider2DSizeByScreen>& t);

    void onStart() override { boxCollider = node()->get<BoxCollider>(); }
    void onFrame() override;

private:
    Ref<BoxCollider> boxCollider;
};

}  // namespace gz
