/*
 * Picks the address for the running platform and hands it to the URL opener, falling back to a
 * toast when that fails.
 */
#include "export/ButtonOpenUrl.h"

#include "export/Toast.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/services/Services.h"

namespace gz {

void ButtonOpenUrl::describe(TypeInfo<ButtonOpenUrl>& t) {
    t.field("androidUrl", &ButtonOpenUrl::androidUrl)
        .field("iosUrl", &ButtonOpenUrl::iosUrl)
        .field("failedToast", &ButtonOpenUrl::failedToast)
        .method("open", &ButtonOpenUrl::open);
}

void ButtonOpenUrl::open() {
    const Services& services = Services::current();
    const std::string& url = services.app->platform() == Platform::IOS ? iosUrl : androidUrl;
    // A refused link and one nothing can open both give false, so both reach the toast.
    if (services.urls->openUrl(url)) return;
    if (failedToast) failedToast->show(url);
}

}  // namespace gz
