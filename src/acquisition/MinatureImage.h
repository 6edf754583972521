#pragma once
// Halves the picture on its node once, when the node starts; the original picture stays alive.

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;

class MinatureImage : public Component {
public:
    static void describe(TypeInfo<MinatureImage>& t);
    void onStart() override;
};

}  // namespace gz
