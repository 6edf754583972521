#include "cutout/SpecialFilters.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz::cutout {

void registerComponents(TypeRegistry& r) {
    // --- blend filters ---
    SpecialFilters::registerEnums(r);
    r.add<SpecialFilters, Component>("SpecialFilters");

    (void)r;
}

// Puts the app-wide values of this folder back to their start values (tests).
void resetStatics() {}

}  // namespace gz::cutout
