/*
 * Keeps hold of the WebCam on its own node: looked up at start, again each frame while none is
 * held, and afresh after a button press, once the sweep has run, so the reference is renewed after
 * it.
 */
#include "acquisition/WebCameraSceneDirector.h"

#include "platform/core/Resource.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz {

void WebCameraSceneDirector::describe(TypeInfo<WebCameraSceneDirector>& t) {
    t.method("doShotButton", &WebCameraSceneDirector::doShotButton)
        .method("doCloseButton", &WebCameraSceneDirector::doCloseButton);
}

void WebCameraSceneDirector::onStart() { refresh(); }

void WebCameraSceneDirector::onFrame() {
    if (!webCam_) refresh();
}

void WebCameraSceneDirector::refresh() { webCam_ = node()->get<WebCam>(); }

void WebCameraSceneDirector::doShotButton() {
    Resources::sweep();
    refresh();
}

void WebCameraSceneDirector::doCloseButton() {
    Resources::sweep();
    refresh();
}

}  // namespace gz
