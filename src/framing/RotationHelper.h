#pragma once
// Sets its node's world angle about the screen axis from a slider, whatever the parent's turn.

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;

class RotationHelper : public Component {
public:
    static void describe(TypeInfo<RotationHelper>& t);

    // Degrees; negative turns clockwise on screen.
    void setRotation(float angle);
};

}  // namespace gz
