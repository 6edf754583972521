#pragma once
// Fires scene wiring that only makes sense on Android, each time it becomes active there.

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"

namespace gz {

template <class T>
class TypeInfo;

class IsAndroid : public Component {
public:
    BoundEvent thisIsAndroid;

    static void describe(TypeInfo<IsAndroid>& t);

    void onActivate() override;
};

}  // namespace gz
