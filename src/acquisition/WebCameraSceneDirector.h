#pragma once
// Companion of the live camera's buttons: frees what the last frames left behind before a shot or
// a close, and keeps hold of the WebCam on its node.

#include "acquisition/WebCam.h"
#include "platform/core/Component.h"

namespace gz {

class WebCameraSceneDirector : public Component {
public:
    static void describe(TypeInfo<WebCameraSceneDirector>& t);

    void onStart() override;
    void onFrame() override;

    void doShotButton();
    void doCloseButton();

    WebCam* webCam() const { return webCam_.get(); }

private:
    void refresh();
    Ref<WebCam> webCam_;
};

}  // namespace gz
