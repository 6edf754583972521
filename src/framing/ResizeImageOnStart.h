#pragma once
// Fits its node's sprite once, when the node starts, so that its longer side is `size` world units.

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;

class ResizeImageOnStart : public Component {
public:
    float size = 2;

    static void describe(TypeInfo<ResizeImageOnStart>& t);

    void onStart() override;
};

}  // namespace gz
