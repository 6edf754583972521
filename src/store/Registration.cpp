#include "platform/reflect/TypeRegistry.h"

namespace gz::store {

void registerComponents(TypeRegistry& registry) { (void)registry; }

// Puts the app-wide values of this folder back to their start values (tests).
void resetStatics() {}

// The app-wide objects scene files reach as "asset:Name" (the project store).
void createAppObjects() {}
void destroyAppObjects() {}

}  // namespace gz::store
