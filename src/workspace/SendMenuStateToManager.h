#pragma once
// Keeps one sticker menu's scroll offset in the project store, so the library opens where the user
// left it. Sits on the node whose VelDragg scrolls the menu.

#include <string>

#include "platform/core/Component.h"
#include "store/SharedManager.h"

namespace gz {

template <class T>
class TypeInfo;
class VelDragg;

class SendMenuStateToManager : public Component {
public:
    Ref<SharedManager> sharedManager;
    std::string menuId;

    static void describe(TypeInfo<SendMenuStateToManager>& t);

    void onStart() override;
    void sendStateToManager();
    void resetStateInManager();

private:
    Ref<VelDragg> dragg;
};

}  // namespace gz
