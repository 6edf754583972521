#pragma once
// Halves the picture on its node once, when the node starts, and turns it by the clockwise angle
// `orientation` names ("90", "180", "270"; anything else: no turn). The original picture is
// destroyed to give its memory back at once.

#include <string>

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;

class MinatureAndRotate : public Component {
public:
    std::string orientation = "0";

    static void describe(TypeInfo<MinatureAndRotate>& t);
    void onStart() override;
};

}  // namespace gz
