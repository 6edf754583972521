/*
 * Brings a picture into the app in two asynchronous steps: the native plugin first supplies a file
 * path, then loads the file at that path. The Road value chosen at the start travels through both
 * steps and decides where the picture ends up. Camera and gallery photos become the shared
 * manager's capture, while a sticker is encoded as PNG and written to the sticker folder. The
 * callbacks hold a Ref to the component, which is tested before use because the component may be
 * gone by then.
 */
#include "acquisition/CameraAndGalleryPicker.h"

#include <ctime>

#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/services/ImageImport.h"
#include "platform/services/Services.h"

namespace gz {

void CameraAndGalleryPicker::describe(TypeInfo<CameraAndGalleryPicker>& t) {
    t.field("sharedManager", &CameraAndGalleryPicker::sharedManager)
        .field("takePictureMaxSize", &CameraAndGalleryPicker::takePictureMaxSize)
        .field("pickImageMaxSize", &CameraAndGalleryPicker::pickImageMaxSize)
        .field("stickerImageMaxSize", &CameraAndGalleryPicker::stickerImageMaxSize)
        .field("runSceneAfterSuccess", &CameraAndGalleryPicker::runSceneAfterSuccess)
        .field("cameraCancelledEvent", &CameraAndGalleryPicker::cameraCancelledEvent)
        .field("galleryCancelledEvent", &CameraAndGalleryPicker::galleryCancelledEvent)
        .field("cameraUnavailableEvent", &CameraAndGalleryPicker::cameraUnavailableEvent)
        .field("galleryUnavailableEvent", &CameraAndGalleryPicker::galleryUnavailableEvent)
        .method("TakePicture", &CameraAndGalleryPicker::TakePicture)
        .method("PickImage", &CameraAndGalleryPicker::PickImage)
        .method("PickSticker", &CameraAndGalleryPicker::PickSticker);
}

std::string CameraAndGalleryPicker::stickerFileName(const std::tm& localTime) {
    char stamp[32];
    // strftime returns 0 when the result does not fit and leaves the buffer's contents undefined,
    // so the stamp is emptied by hand. 5 March 2024, 14:07:09 gives 20240305140709_00_0.png.
    if (std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &localTime) == 0) stamp[0] = '\0';
    return std::string(stamp) + "_00_0.png";
}

void CameraAndGalleryPicker::TakePicture() {
    auto* plugin = Services::current().plugin.get();
    if (!plugin) return;
    const int32_t maxSize = takePictureMaxSize;
    Ref<CameraAndGalleryPicker> self(this);
    const Permission permission = plugin->takePicture(
        maxSize, [self, maxSize](std::optional<std::string> path) { deliver(self, Road::Camera, maxSize, path); },
        [self](const std::string&) {
            if (self) self->cameraUnavailableEvent.invoke();
        });
    // The permission state is only logged; it neither stops the request nor invokes an event here.
    Log::line(std::string("Permission result: ") + permissionName(permission));
}

void CameraAndGalleryPicker::PickImage() { startGalleryPick(Road::Gallery, pickImageMaxSize); }

void CameraAndGalleryPicker::PickSticker() { startGalleryPick(Road::Sticker, stickerImageMaxSize); }

// Photo and sticker picks share the same PNG chooser; they part only in loadPicked, once the
// picture has been loaded.
void CameraAndGalleryPicker::startGalleryPick(Road road, int32_t maxSize) {
    auto* plugin = Services::current().plugin.get();
    if (!plugin) return;
    Ref<CameraAndGalleryPicker> self(this);
    const Permission permission = plugin->getImageFromGallery(
        "Select a PNG image", "image/png",
        [self, road, maxSize](std::optional<std::string> path) { deliver(self, road, maxSize, path); },
        [self](const std::string&) {
            if (self) self->galleryUnavailableEvent.invoke();
        });
    Log::line(std::string("Permission result: ") + permissionName(permission));
}

void CameraAndGalleryPicker::deliver(const Ref<CameraAndGalleryPicker>& self, Road road, int32_t maxSize,
                                     const std::optional<std::string>& path) {
    Log::line("Image path: " + path.value_or(""));
    // An answer without a path ends here with just the log line; the cancelled events are kept for
    // pictures that failed to load.
    if (!path) return;
    // The screen that asked may have been left while the chooser was open; its answer has no home.
    if (!self) {
        Log::line("Ignored " + *path + ": the screen that asked for it has closed");
        return;
    }
    self->loadPicked(road, maxSize, *path);
}

// The picture loads off the main thread; the screen may be left before it arrives.
void CameraAndGalleryPicker::loadPicked(Road road, int32_t maxSize, const std::string& path) {
    Ref<CameraAndGalleryPicker> self(this);
    Services::current().plugin->loadPicture(path, maxSize, [self, road, path](Ref<Picture> picture) {
        if (!self) {
            // No one is left to take the picture over, so it is destroyed here; it is null when
            // loading failed.
            if (picture) picture->destroy();
            Log::line("Ignored " + path + ": the screen that asked for it has closed");
            return;
        }
        if (road == Road::Sticker)
            self->stickerLoaded(path, picture);
        else
            self->photoLoaded(road, path, picture);
    });
}

void CameraAndGalleryPicker::photoLoaded(Road road, const std::string& path, const Ref<Picture>& picture) {
    if (!picture) {
        Log::line("Couldn't load texture from " + path);
        (road == Road::Camera ? cameraCancelledEvent : galleryCancelledEvent).invoke();
        return;
    }
    if (!sharedManager) {
        // Without a manager to receive it the picture is destroyed, and the scene does not change.
        picture->destroy();
        return;
    }
    sharedManager->setCameraCaptureTexture(picture);
    sharedManager->runScene(runSceneAfterSuccess);
}

void CameraAndGalleryPicker::stickerLoaded(const std::string& path, Ref<Picture> picture) {
    if (!picture) {
        Log::line("Couldn't load texture from " + path);
        galleryCancelledEvent.invoke();
        return;
    }
    // Only the encoded bytes are needed from here on, so the picture can be destroyed before the
    // file is written.
    const std::vector<uint8_t> png = picture->encodePng();
    picture->destroy();
    picture = nullptr;
    Resources::sweep();
    if (png.empty()) {
        Log::line("Couldn't encode the sticker picked from " + path);
        return;
    }

    const Services& services = Services::current();
    // kStickerFolder begins and ends with a slash, so plain joining works: /data becomes
    // /data/Naklejki/, ready for the file name.
    const std::string folder = services.files->persistentDataPath() + kStickerFolder;
    const std::string file = folder + stickerFileName(services.app->localTime());
    // The folder must exist before the write. A failure in either step is logged and returns
    // before the scene switch.
    if (Status made = services.files->createDirectory(folder); !made) {
        Log::line("Couldn't save the sticker to " + file + ": " + made.reason());
        return;
    }
    if (Status written = services.files->writeAllBytes(file, png); !written) {
        Log::line("Couldn't save the sticker to " + file + ": " + written.reason());
        return;
    }
    // The sticker stays saved even without a manager; only the scene switch is skipped.
    if (sharedManager) sharedManager->runScene(runSceneAfterSuccess);
}

}  // namespace gz
