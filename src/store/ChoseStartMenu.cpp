/*
 * Chooses one of three wired events from the two welcome flags of the shared manager.
 */
#include "store/ChoseStartMenu.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void ChoseStartMenu::describe(TypeInfo<ChoseStartMenu>& t) {
    t.field("sharedManager", &ChoseStartMenu::sharedManager)
        .field("doMainMenu", &ChoseStartMenu::doMainMenu)
        .field("doFirstPopUp", &ChoseStartMenu::doFirstPopUp)
        .field("doSecondPopUp", &ChoseStartMenu::doSecondPopUp)
        .method("runScene", &ChoseStartMenu::runScene);
}

void ChoseStartMenu::runScene() {
    if (!sharedManager) return;
    // The first flag outranks the second: while getWelcome() is false the first pop-up runs, even
    // if getWelcome2() is true.
    if (!sharedManager->getWelcome())
        doFirstPopUp.invoke();
    else if (sharedManager->getWelcome2())
        doMainMenu.invoke();
    else
        doSecondPopUp.invoke();
}

}  // namespace gz
