/*
 * On each activation, compares the platform named by the app service with Desktop and invokes the
 * wired event on a match.
 */
#include "store/IsDesktop.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/services/Services.h"

namespace gz {

void IsDesktop::describe(TypeInfo<IsDesktop>& t) { t.field("thisIsDesktop", &IsDesktop::thisIsDesktop); }

void IsDesktop::onActivate() {
    if (Services::current().app->platform() == Platform::Desktop) thisIsDesktop.invoke();
}

}  // namespace gz
