/*
 * Holds the one press flag for the background and registers nothing.
 */
#include "workspace/Workspace.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

bool Workspace::mouseDown = false;

void Workspace::describe(TypeInfo<Workspace>&) {}

}  // namespace gz
