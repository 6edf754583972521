#pragma once
// Brings a photo in from the phone's camera application or gallery, or a picture into the user's
// sticker folder, through the native plugin.
//
// A request returns at once; the plugin delivers the file path later, on the main thread between
// frames, and only then is anything loaded, stored or switched. Each request keeps the max size in
// force when it was made. Several may be outstanding; each answer acts on its own.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"
#include "store/SharedManager.h"

namespace gz {

class CameraAndGalleryPicker : public Component {
public:
    static constexpr const char* kStickerFolder = "/Naklejki/";

    Ref<SharedManager> sharedManager;
    int32_t takePictureMaxSize = 1024;
    int32_t pickImageMaxSize = 1024;
    int32_t stickerImageMaxSize = 512;
    std::string runSceneAfterSuccess;
    BoundEvent cameraCancelledEvent;   // a camera photo could not be loaded
    BoundEvent galleryCancelledEvent;  // a gallery or sticker picture could not be loaded
    BoundEvent cameraUnavailableEvent;   // this device has no camera to take a photo with
    BoundEvent galleryUnavailableEvent;  // this device has no file chooser to pick a picture with

    static void describe(TypeInfo<CameraAndGalleryPicker>& t);

    void TakePicture();
    void PickImage();
    void PickSticker();

    // "yyyyMMddHHmmss_00_0.png" of a local time.
    static std::string stickerFileName(const std::tm& localTime);

private:
    enum class Road { Camera, Gallery, Sticker };
    static void deliver(const Ref<CameraAndGalleryPicker>& self, Road road, int32_t maxSize,
                        const std::optional<std::string>& path);
    void loadPicked(Road road, int32_t maxSize, const std::string& path);
    void photoLoaded(Road road, const std::string& path, const Ref<Picture>& picture);
    void stickerLoaded(const std::string& path, Ref<Picture> picture);
    void startGalleryPick(Road road, int32_t maxSize);
};

}  // namespace gz
