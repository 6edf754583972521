/*
 * Lets a bound control set the node's angle by name; each call replaces the previous angle.
 */
#include "framing/RotationHelper.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void RotationHelper::describe(TypeInfo<RotationHelper>& t) { t.method("setRotation", &RotationHelper::setRotation); }

void RotationHelper::setRotation(float angle) { transform().setAngleZ(angle); }

}  // namespace gz
