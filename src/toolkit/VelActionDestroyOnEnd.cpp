/*
 * Requests the node's removal before the base announces the action's end.
 */
#include "toolkit/VelActionDestroyOnEnd.h"

namespace gz {

void VelActionDestroyOnEnd::endAction() {
    node()->destroy();
    VelActionBase::endAction();
}

}  // namespace gz
