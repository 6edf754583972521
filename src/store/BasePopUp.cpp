/*
 * Polls the pointer on every frame and deactivates its own node while it is down.
 */
#include "store/BasePopUp.h"

#include "platform/scene/Engine.h"

namespace gz {

void BasePopUp::onFrame() {
    if (engine().input().pointerDown) node()->setActive(false);
}

}  // namespace gz
