#pragma once
// Opens a web or store address: `iosUrl` on iOS, `androidUrl` everywhere else. Only http, https,
// mailto and store (market, itms-apps) links are opened (the URL opener refuses the rest with a
// log line).
// Where nothing can open the link, the `failedToast` says so and shows the address.

#include <string>

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;
class Toast;

class ButtonOpenUrl : public Component {
public:
    std::string androidUrl;
    std::string iosUrl;
    Ref<Toast> failedToast;

    static void describe(TypeInfo<ButtonOpenUrl>& t);

    void open();
};

}  // namespace gz
