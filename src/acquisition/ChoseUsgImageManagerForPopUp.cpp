#include "acquisition/ChoseUsgImageManagerForPopUp.h"

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz {

void ChoseUsgImageManagerForPopUp::describe(TypeInfo<ChoseUsgImageManagerForPopUp>& t) {
    t.field("sharedManager", &ChoseUsgImageManagerForPopUp::sharedManager)
        .field("showCamera", &ChoseUsgImageManagerForPopUp::showCamera)
        .field("showGallery", &ChoseUsgImageManagerForPopUp::showGallery)
        .field("showPopUp", &ChoseUsgImageManagerForPopUp::showPopUp)
        .method("choseCamera", &ChoseUsgImageManagerForPopUp::choseCamera)
        .method("choseGallery", &ChoseUsgImageManagerForPopUp::choseGallery)
        .method("popUpYes", &ChoseUsgImageManagerForPopUp::popUpYes);
}

bool ChoseUsgImageManagerForPopUp::hasFinishedCutOut() const {
    return sharedManager && sharedManager->getUsgImageTexture();
}

void ChoseUsgImageManagerForPopUp::choseCamera() {
    type = "camera";
    if (!hasFinishedCutOut()) {
        showCamera.invoke();
        return;
    }
    showPopUp.invoke();
    Log::line("show popup");
}

void ChoseUsgImageManagerForPopUp::choseGallery() {
    type = "gallery";
    if (hasFinishedCutOut())
        showPopUp.invoke();
    else
        showGallery.invoke();
}

void ChoseUsgImageManagerForPopUp::popUpYes() {
    if (type == "camera")
        showCamera.invoke();
    else if (type == "gallery")
        showGallery.invoke();
}

}  // namespace gz
