/*
 * Blends from the captured scale, then writes the target itself at the end, so the result doesn't
 * hang on the last percent.
 */
#include "toolkit/VelActionScaleTo.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void VelActionScaleTo::describe(TypeInfo<VelActionScaleTo>& t) { t.field("scale", &VelActionScaleTo::scale); }

void VelActionScaleTo::actionPercentProgress(float percent) {
    transform().setLocalScale(startScale + (scale - startScale) * percent);
}

void VelActionScaleTo::endAction() {
    transform().setLocalScale(scale);
    VelActionBase::endAction();
}

}  // namespace gz
