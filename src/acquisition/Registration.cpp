/*
 * Makes the components of this folder known to the type registry, each under a string equal to its
 * class name and with Component given as its base.
 */
#include "acquisition/CameraAndGalleryPicker.h"
#include "acquisition/ChoseUsgImageManagerForPopUp.h"
#include "acquisition/FakeGallery.h"
#include "acquisition/ImageRot90.h"
#include "acquisition/MinatureAndRotate.h"
#include "acquisition/MinatureImage.h"
#include "acquisition/PermissionRequest.h"
#include "acquisition/SetCapturedTextureToRenderer.h"
#include "acquisition/SetPlaceTexture.h"
#include "acquisition/WebCam.h"
#include "acquisition/WebCameraSceneDirector.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz::acquisition {

// A new component of this folder needs its own line here and its header included above. The
// strings are separate from the C++ names, so renaming a class does not change the name it is
// registered under.
void registerComponents(TypeRegistry& r) {
    r.add<ImageRot90, Component>("ImageRot90");
    r.add<MinatureImage, Component>("MinatureImage");
    r.add<MinatureAndRotate, Component>("MinatureAndRotate");
    r.add<CameraAndGalleryPicker, Component>("CameraAndGalleryPicker");
    r.add<ChoseUsgImageManagerForPopUp, Component>("ChoseUsgImageManagerForPopUp");
    r.add<PermissionRequest, Component>("PermissionRequest");
    r.add<SetPlaceTexture, Component>("SetPlaceTexture");
    r.add<SetCapturedTextureToRenderer, Component>("SetCapturedTextureToRenderer");
    r.add<FakeGallery, Component>("FakeGallery");
    r.add<WebCam, Component>("WebCam");
    r.add<WebCameraSceneDirector, Component>("WebCameraSceneDirector");
}

// Puts the app-wide values of this folder back to their start values (tests). It has none.
void resetStatics() {}

}  // namespace gz::acquisition
