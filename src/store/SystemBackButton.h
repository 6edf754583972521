#pragma once
// Relays the system back key (Escape on the desktop) to scene wiring.

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"

namespace gz {

template <class T>
class TypeInfo;

class SystemBackButton : public Component {
public:
    BoundEvent activete;

    static void describe(TypeInfo<SystemBackButton>& t);

    void onFrame() override;
};

}  // namespace gz
