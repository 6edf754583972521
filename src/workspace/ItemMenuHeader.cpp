/*
 * Registers the header's label list under the field name "texts".
 */
#include "workspace/ItemMenuHeader.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void ItemMenuHeader::describe(TypeInfo<ItemMenuHeader>& t) { t.field("texts", &ItemMenuHeader::texts); }

}  // namespace gz
