#pragma once
// Before a new capture, pick or sample, asks for confirmation when a finished cut-out already
// exists (a new photo would replace it); remembers which source was chosen so the pop-up's accept
// goes on to it.

#include <string>

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"
#include "store/SharedManager.h"
#include "toolkit/VelMenuItem.h"

namespace gz {

class ChoseUsgImageManagerForPopUp : public Component {
public:
    Ref<SharedManager> sharedManager;
    BoundEvent showCamera;
    BoundEvent showGallery;
    BoundEvent showPopUp;
    VelMenuItemUpdateEvent showSample;  // on to the sample picture of this menu entry

    static void describe(TypeInfo<ChoseUsgImageManagerForPopUp>& t);

    void choseCamera();
    void choseGallery();
    void choseSample(VelMenuItem* entry);
    // The pop-up's accept: on to the source last chosen; nothing before any choice.
    void popUpYes();

private:
    bool hasFinishedCutOut() const;
    std::string type;  // "camera", "gallery" or "sample" once chosen
    Ref<VelMenuItem> sample_;
};

}  // namespace gz
