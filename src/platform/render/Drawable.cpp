/*
 * Describes a drawable to reflection by one field, its render layer.
 */
#include "platform/render/Drawable.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void Drawable::describe(TypeInfo<Drawable>& t) { t.field("renderLayer", &Drawable::renderLayer); }

}  // namespace gz
