#include "platform/reflect/TypeRegistry.h"

namespace gz::exporting {

void registerComponents(TypeRegistry& r) {
    (void)r;
}

// Puts the app-wide values of this folder back to their start values (tests).
void resetStatics() {}

}  // namespace gz::exporting
