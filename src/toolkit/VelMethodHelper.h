#pragma once
// Invokes a bound event some seconds after being asked, once per request.

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"

namespace gz {

template <class T>
class TypeInfo;

class VelMethodHelper : public Component {
public:
    float methodDuration = 1;  // seconds
    BoundEvent methodDurationEvent;
    BoundEvent methodEvent;

    static void describe(TypeInfo<VelMethodHelper>& t);

    // Each call waits on its own, so calls in quick succession each fire once.
    void startMethodDuration();
    // Bound by scenes beside `methodEvent`; it has no behaviour of its own.
    void startMethod() {}
};

}  // namespace gz
