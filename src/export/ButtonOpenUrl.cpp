#include "export/ButtonOpenUrl.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/services/Services.h"

namespace gz {

void ButtonOpenUrl::describe(TypeInfo<ButtonOpenUrl>& t) {
    t.field("androidUrl", &ButtonOpenUrl::androidUrl)
        .field("iosUrl", &ButtonOpenUrl::iosUrl)
        .method("open", &ButtonOpenUrl::open);
}

void ButtonOpenUrl::open() {
    const Services& services = Services::current();
    services.urls->openUrl(services.app->platform() == Platform::IOS ? iosUrl : androidUrl);
}

}  // namespace gz
