/*
 * Moves a node by a fixed offset, working out each step from the captured start position, so
 * rounding errors don't add up.
 */
#include "toolkit/VelActionMoveBy.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void VelActionMoveBy::describe(TypeInfo<VelActionMoveBy>& t) {
    t.field("isLocalPosition", &VelActionMoveBy::isLocalPosition).field("position", &VelActionMoveBy::position);
}

void VelActionMoveBy::captureStartValue() {
    startPosition = isLocalPosition ? transform().localPosition() : transform().position();
}

void VelActionMoveBy::place(const Vec3& p) {
    if (isLocalPosition)
        transform().setLocalPosition(p);
    else
        transform().setPosition(p);
}

void VelActionMoveBy::actionPercentProgress(float percent) { place(startPosition + position * percent); }

void VelActionMoveBy::endAction() {
    // Lands exactly on the end: start x 1 with offset 2 gives 3.
    place(startPosition + position);
    VelActionBase::endAction();
}

}  // namespace gz
