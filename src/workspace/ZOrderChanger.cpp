/*
 * Switches a node between two local depths, both worked out from the z that onStart records, so
 * onStart has to run before either move.
 */
#include "workspace/ZOrderChanger.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void ZOrderChanger::describe(TypeInfo<ZOrderChanger>& t) {
    t.field("originZ", &ZOrderChanger::originZ)
        .field("plusValue", &ZOrderChanger::plusValue)
        .method("addPlusValue", &ZOrderChanger::addPlusValue)
        .method("returnToOriginal", &ZOrderChanger::returnToOriginal);
}

// This replaces any originZ set beforehand. Starting at 2 with plusValue -1, the node moves
// between 1 and 2.
void ZOrderChanger::onStart() { originZ = transform().localPosition().z; }

void ZOrderChanger::addPlusValue() { setDepth(originZ + plusValue); }

void ZOrderChanger::returnToOriginal() { setDepth(originZ); }

void ZOrderChanger::setDepth(float z) {
    const Vec3 p = transform().localPosition();
    transform().setLocalPosition({p.x, p.y, z});
}

}  // namespace gz
