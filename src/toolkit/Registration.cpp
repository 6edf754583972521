/*
 * Enters the toolkit's component types and their enums in the type registry, and can put the
 * toolkit's app-wide values back to their defaults. registerComponents() gives each class its base
 * and the name it is registered under. Its order carries meaning: a base precedes the types
 * derived from it, and an enum precedes the component whose fields use it. resetStatics() works
 * without the registry and can be called on its own.
 */
#include "platform/reflect/TypeRegistry.h"
#include "toolkit/VelDelegateTouch.h"
#include "toolkit/VelDragg.h"
#include "toolkit/VelMenuItem.h"
#include "toolkit/VelMouseDelta.h"
#include "toolkit/Button.h"
#include "toolkit/PositionByScreen.h"
#include "toolkit/PositonByPercentScreen.h"
#include "toolkit/VelActionBase.h"
#include "toolkit/VelActionDestroyOnEnd.h"
#include "toolkit/VelActionManager.h"
#include "toolkit/VelActionManagerSelector.h"
#include "toolkit/VelActionMoveBy.h"
#include "toolkit/VelActionOpacitySprite.h"
#include "toolkit/VelActionScaleTo.h"
#include "toolkit/VelButton.h"
#include "toolkit/VelCameraBackgroundColor.h"
#include "toolkit/VelCollider2DSizeByScreen.h"
#include "toolkit/VelGameObjectHelper.h"
#include "toolkit/VelMenuItemScaller.h"
#include "toolkit/VelKeyboardFocus.h"
#include "toolkit/VelMenuScrollFade.h"
#include "toolkit/VelMethodHelper.h"
#include "toolkit/VelSlider.h"
#include "toolkit/VelSpriteInstance.h"
#include "toolkit/VelTextBase.h"
#include "toolkit/VelTextureCreate.h"
#include "toolkit/VelTextureCreateCircle.h"
#include "toolkit/ScrollingMenuHorizontal.h"
#include "toolkit/TestMenuScript.h"
#include "toolkit/VelMenu.h"
#include "toolkit/VelMenuBase.h"
#include "toolkit/VelMenuColumnsAndRows.h"
#include "toolkit/VelMenuHorizontal.h"
#include "toolkit/VelMenuVertical.h"

namespace gz::toolkit {

// A new component needs a line here, placed after its base and after the enums its fields use.
void registerComponents(TypeRegistry& registry) {
    registerMenuItemTypes(registry);
    registry.add<VelMouseDelta, Component>("VelMouseDelta");
    registry.add<VelDragg, Component>("VelDragg");
    registry.add<VelDelegateTouch, Component>("VelDelegateTouch");
    registry.add<VelButton, Component>("VelButton");
    registry.add<Button, Component>("Button");
    registry.add<VelSlider, Component>("VelSlider");
    // The base goes in first, then the four actions that name it. VelActionDestroyOnEnd describes
    // no fields itself, so its group, duration and end event come from the description of
    // VelActionBase alone.
    registry.add<VelActionBase, Component>("VelActionBase");
    registry.add<VelActionMoveBy, VelActionBase>("VelActionMoveBy");
    registry.add<VelActionScaleTo, VelActionBase>("VelActionScaleTo");
    registry.add<VelActionOpacitySprite, VelActionBase>("VelActionOpacitySprite");
    registry.add<VelActionDestroyOnEnd, VelActionBase>("VelActionDestroyOnEnd");
    registry.add<VelActionManager, Component>("VelActionManager");
    registry.add<VelActionManagerSelector, Component>("VelActionManagerSelector");
    // The `type` field of PositionByScreen is a PositionType, so the enum's names go in before the
    // component that describes the field.
    PositionByScreen::registerEnums(registry);
    registry.add<PositionByScreen, Component>("PositionByScreen");
    registry.add<VelCollider2DSizeByScreen, Component>("VelCollider2DSizeByScreen");
    registry.add<PositonByPercentScreen, Component>("PositonByPercentScreen");
    registry.add<VelTextureCreate, Component>("VelTextureCreate");
    registry.add<VelTextureCreateCircle, Component>("VelTextureCreateCircle");
    registry.add<VelCameraBackgroundColor, Component>("VelCameraBackgroundColor");
    registry.add<VelSpriteInstance, Component>("VelSpriteInstance");
    registry.add<VelTextBase, Component>("VelTextBase");
    registry.add<VelGameObjectHelper, Component>("VelGameObjectHelper");
    registry.add<VelMethodHelper, Component>("VelMethodHelper");
    // Menus (enums before the types that use them).
    VelMenuBase::registerEnums(registry);
    VelMenuHorizontal::registerEnums(registry);
    VelMenuVertical::registerEnums(registry);
    VelMenuColumnsAndRows::registerEnums(registry);
    VelMenu::registerEnums(registry);
    // VelMenuBase precedes the three layouts registered on it. VelMenu is registered on Component,
    // not on VelMenuBase.
    registry.add<VelMenuBase, Component>("VelMenuBase");
    registry.add<VelMenuHorizontal, VelMenuBase>("VelMenuHorizontal");
    registry.add<VelMenuVertical, VelMenuBase>("VelMenuVertical");
    registry.add<VelMenuColumnsAndRows, VelMenuBase>("VelMenuColumnsAndRows");
    registry.add<TestMenuScript, Component>("TestMenuScript");
    registry.add<VelMenu, Component>("VelMenu");
    registry.add<ScrollingMenuHorizontal, Component>("ScrollingMenuHorizontal");
    registry.add<VelMenuItemScaller, Component>("VelMenuItemScaller");
    registry.add<VelKeyboardFocus, Component>("VelKeyboardFocus");
    registry.add<VelMenuScrollFade, Component>("VelMenuScrollFade");
}

// Puts the app-wide values of this folder back to their start values (tests).
void resetStatics() {
    // Static values outlive scenes and components, so without this a value left by one test would
    // still hold in the next.
    VelDragg::zOrder = 0;
    Button::isClickOnButton = false;
    // A pause left set would make VelActionBase::onFrame() return early, so no action would
    // advance or reach its end.
    VelActionBase::pause = false;
    // VelKeyboardFocus resets its own values, so a static added there belongs in its function
    // rather than here.
    VelKeyboardFocus::resetStatics();
}

}  // namespace gz::toolkit
