/*
 * Gathers the registration, creation and reset functions of the app's modules behind a few calls,
 * so that callers need not know the modules. A component type missing from the list in
 * registerAllTypes is not registered by it, and a module's static state missing from
 * resetAppStatics carries over from one test to the next.
 */
#include "app/Registration.h"

#include "platform/io/Assets.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/PlatformTypes.h"

#ifndef GRAMZEL_ASSET_DIR
// An empty fallback lets the file compile when the build does not define the directory.
#define GRAMZEL_ASSET_DIR ""
#endif
#ifndef GRAMZEL_SOURCE_DIR
#define GRAMZEL_SOURCE_DIR ""
#endif

namespace gz {
namespace toolkit {
// The modules' functions are declared here by hand, so a changed name or signature must be
// repeated here or the program no longer links.
void registerComponents(TypeRegistry&);
void resetStatics();
}  // namespace toolkit
namespace store {
void registerComponents(TypeRegistry&);
void resetStatics();
void createAppObjects();
void destroyAppObjects();
}  // namespace store
namespace acquisition {
void registerComponents(TypeRegistry&);
void resetStatics();
}  // namespace acquisition
namespace framing {
void registerComponents(TypeRegistry&);
void resetStatics();
}  // namespace framing
namespace cutout {
void registerComponents(TypeRegistry&);
void resetStatics();
}  // namespace cutout
namespace workspace {
void registerComponents(TypeRegistry&);
void resetStatics();
}  // namespace workspace
namespace exporting {
void registerComponents(TypeRegistry&);
void resetStatics();
}  // namespace exporting

void registerAllTypes(TypeRegistry& registry) {
    registerPlatformTypes(registry);
    toolkit::registerComponents(registry);
    store::registerComponents(registry);
    acquisition::registerComponents(registry);
    framing::registerComponents(registry);
    cutout::registerComponents(registry);
    workspace::registerComponents(registry);
    exporting::registerComponents(registry);
}

void registerAllTypes() {
    // Repeated calls return early and add no second set of search directories. resetAppStatics
    // leaves this flag alone, so the types stay registered between tests.
    static bool done = false;
    if (done) return;
    done = true;
    registerAllTypes(TypeRegistry::global());
    Assets::addSearchDir(GRAMZEL_ASSET_DIR);
    Assets::addSearchDir(std::string(GRAMZEL_SOURCE_DIR) + "/assets");
}

void createAppObjects() { store::createAppObjects(); }
void destroyAppObjects() { store::destroyAppObjects(); }

void resetAppStatics() {
    toolkit::resetStatics();
    store::resetStatics();
    acquisition::resetStatics();
    framing::resetStatics();
    cutout::resetStatics();
    workspace::resetStatics();
    exporting::resetStatics();
}

}  // namespace gz
