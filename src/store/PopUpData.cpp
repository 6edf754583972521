/*
 * Switches on the scene's hint nodes at start, pairing each with a private flag that lets it
 * through once per component.
 */
#include "store/PopUpData.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void PopUpData::describe(TypeInfo<PopUpData>& t) {
    t.field("popUpWelcome", &PopUpData::popUpWelcome)
        .field("popUpRubber", &PopUpData::popUpRubber)
        .field("popUpFrame", &PopUpData::popUpFrame)
        .field("popUpAdjust", &PopUpData::popUpAdjust)
        .field("popUpAddObject", &PopUpData::popUpAddObject);
}

void PopUpData::onStart() {
    auto show = [](const Ref<Node>& hint, bool& complete) {
        if (complete) return;
        // A scene may leave a hint unset; its flag is still marked complete, just without a node
        // to activate.
        if (hint) hint->setActive(true);
        complete = true;
    };
    show(popUpWelcome, popUpWelcomeComplete);
    show(popUpRubber, popUpRubberComplete);
    show(popUpFrame, popUpFrameComplete);
    show(popUpAdjust, popUpAdjustComplete);
    show(popUpAddObject, popUpAddObjectComplete);
}

}  // namespace gz
