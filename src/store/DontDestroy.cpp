/*
 * The first instance to start claims the static reference; a different one destroys its own node.
 */
#include "store/DontDestroy.h"

namespace gz {

Ref<DontDestroy> DontDestroy::dontDestroy;

void DontDestroy::onStart() {
    if (!dontDestroy) {
        node()->setKeepOnLoad(true);
        dontDestroy = this;
    } else if (dontDestroy != this) {
        node()->destroy();
    }
}

}  // namespace gz
