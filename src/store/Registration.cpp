#include <memory>

#include "platform/io/Assets.h"
#include "platform/reflect/TypeRegistry.h"
#include "store/BasePopUp.h"
#include "store/ChoseStartMenu.h"
#include "store/DontDestroy.h"
#include "store/ExitApplication.h"
#include "store/FPS60.h"
#include "store/IsAndroid.h"
#include "store/IsDesktop.h"
#include "store/LanguageManager.h"
#include "store/Manager.h"
#include "store/PopUpData.h"
#include "store/ProjectMenu.h"
#include "store/SharedManager.h"
#include "store/SystemBackButton.h"
#include "store/UndoControls.h"

namespace gz::store {

void registerComponents(TypeRegistry& r) {
    // Not a component: the one app-wide store, registered so bound calls reach its methods.
    r.add<Manager>("Manager");
    r.add<SharedManager, Component>("SharedManager");
    r.add<ChoseStartMenu, Component>("ChoseStartMenu");
    r.add<PopUpData, Component>("PopUpData");
    r.add<BasePopUp, Component>("BasePopUp");
    r.add<DontDestroy, Component>("DontDestroy");
    r.add<SystemBackButton, Component>("SystemBackButton");
    r.add<ExitApplication, Component>("ExitApplication");
    r.add<LanguageManager, Component>("LanguageManager");
    r.add<IsAndroid, Component>("IsAndroid");
    r.add<IsDesktop, Component>("IsDesktop");
    r.add<FPS60, Component>("FPS60");
    r.add<ProjectMenu, Component>("ProjectMenu");
    r.add<UndoControls, Component>("UndoControls");
}

// Puts the app-wide values of this folder back to their start values (tests).
void resetStatics() {
    DontDestroy::dontDestroy = nullptr;
    LanguageManager::globalPolish = false;
}

namespace {
std::unique_ptr<Manager>& theManager() {
    static std::unique_ptr<Manager> manager;
    return manager;
}
}  // namespace

// The app-wide objects scene files reach as "asset:Manager" (the project store).
void createAppObjects() {
    theManager() = std::make_unique<Manager>();
    AppObjects::add("Manager", theManager().get());
}

void destroyAppObjects() {
    AppObjects::remove("Manager");
    theManager().reset();
}

}  // namespace gz::store
