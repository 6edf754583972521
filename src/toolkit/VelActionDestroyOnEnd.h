#pragma once
// Waits its duration, then destroys its node (removed at the end of the frame).

#include "toolkit/VelActionBase.h"

namespace gz {

class VelActionDestroyOnEnd : public VelActionBase {
public:
    // No fields of its own: group and duration are the base's.
    static void describe(TypeInfo<VelActionDestroyOnEnd>&) {}

    void endAction() override;
};

}  // namespace gz
