/*
 * On each activation, compares the platform named by the app service with Android and invokes the
 * wired event on a match.
 */
#include "store/IsAndroid.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/services/Services.h"

namespace gz {

void IsAndroid::describe(TypeInfo<IsAndroid>& t) { t.field("thisIsAndroid", &IsAndroid::thisIsAndroid); }

void IsAndroid::onActivate() {
    if (Services::current().app->platform() == Platform::Android) thisIsAndroid.invoke();
}

}  // namespace gz
