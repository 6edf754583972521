/*
 * Routes the choice of a picture source either straight to its event or through a confirmation
 * pop-up. Each choice records itself in type before the check for a finished cut-out, so that
 * popUpYes can later resume it without being told which source was meant.
 */
#include "acquisition/ChoseUsgImageManagerForPopUp.h"

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "toolkit/VelMenuItem.h"

namespace gz {

void ChoseUsgImageManagerForPopUp::describe(TypeInfo<ChoseUsgImageManagerForPopUp>& t) {
    t.field("sharedManager", &ChoseUsgImageManagerForPopUp::sharedManager)
        .field("showCamera", &ChoseUsgImageManagerForPopUp::showCamera)
        .field("showGallery", &ChoseUsgImageManagerForPopUp::showGallery)
        .field("showPopUp", &ChoseUsgImageManagerForPopUp::showPopUp)
        .field("showSample", &ChoseUsgImageManagerForPopUp::showSample)
        .method("choseCamera", &ChoseUsgImageManagerForPopUp::choseCamera)
        .method("choseGallery", &ChoseUsgImageManagerForPopUp::choseGallery)
        .method("choseSample", &ChoseUsgImageManagerForPopUp::choseSample)
        .method("popUpYes", &ChoseUsgImageManagerForPopUp::popUpYes);
}

// A missing manager counts as no cut-out, so the chosen source then opens without a question.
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

void ChoseUsgImageManagerForPopUp::choseSample(VelMenuItem* entry) {
    // Returning before type is set keeps an earlier choice valid for popUpYes.
    if (!entry) return;
    type = "sample";
    sample_ = entry;
    if (hasFinishedCutOut())
        showPopUp.invoke();
    else
        showSample.invoke(entry);
}

void ChoseUsgImageManagerForPopUp::popUpYes() {
    // An empty type matches no branch. The sample branch also tests sample_, since the entry is
    // kept from the earlier choice and is used only now.
    if (type == "camera")
        showCamera.invoke();
    else if (type == "gallery")
        showGallery.invoke();
    else if (type == "sample" && sample_)
        showSample.invoke(sample_.get());
}

}  // namespace gz
