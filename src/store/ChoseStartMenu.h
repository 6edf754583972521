#pragma once
// The start screen's choice: the first welcome pop-up until it is completed, then the second,
// then the main menu for good.

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"
#include "store/SharedManager.h"

namespace gz {

class ChoseStartMenu : public Component {
public:
    Ref<SharedManager> sharedManager;
    BoundEvent doMainMenu;
    BoundEvent doFirstPopUp;
    BoundEvent doSecondPopUp;

    static void describe(TypeInfo<ChoseStartMenu>& t);

    void runScene();
};

}  // namespace gz
