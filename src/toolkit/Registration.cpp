#include "platform/reflect/TypeRegistry.h"

namespace gz::toolkit {

void registerComponents(TypeRegistry& registry) { (void)registry; }

// Puts the app-wide values of this folder back to their start values (tests).
void resetStatics() {}

}  // namespace gz::toolkit
