#pragma once
// Fires scene wiring that only makes sense where a mouse and keyboard are the input (the desktop),
// each time it becomes active there: texts that name the wheel instead of a pinch, say.

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"

namespace gz {

template <class T>
class TypeInfo;

class IsDesktop : public Component {
public:
    BoundEvent thisIsDesktop;

    static void describe(TypeInfo<IsDesktop>& t);

    void onActivate() override;
};

}  // namespace gz
