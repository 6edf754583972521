#include "platform/reflect/TypeRegistry.h"

namespace gz::workspace {

void registerComponents(TypeRegistry& r) {
    // --- container, photo item, handles, outlines, layers ---

    // --- stickers, texts, sticker library, free photo item ---

    (void)r;
}

// Puts the app-wide values of this folder back to their start values (tests).
void resetStatics() {}

}  // namespace gz::workspace
