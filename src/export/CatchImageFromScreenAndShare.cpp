#include "export/CatchImageFromScreenAndShare.h"

#include "export/FrameClip.h"
#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/services/Services.h"

namespace gz {

using namespace exporting;

void CatchImageFromScreenAndShare::describe(TypeInfo<CatchImageFromScreenAndShare>& t) {
    t.field("backgroundImage", &CatchImageFromScreenAndShare::backgroundImage)
        .field("imageName", &CatchImageFromScreenAndShare::imageName)
        .field("catchCompleteEvent", &CatchImageFromScreenAndShare::catchCompleteEvent)
        .field("savedToast", &CatchImageFromScreenAndShare::savedToast)
        .field("failedToast", &CatchImageFromScreenAndShare::failedToast)
        .field("shareFailedToast", &CatchImageFromScreenAndShare::shareFailedToast)
        .method("writeImageToDisk", &CatchImageFromScreenAndShare::writeImageToDisk)
        .method("writeImage", &CatchImageFromScreenAndShare::writeImage)
        .method("writeStickerToDisk", &CatchImageFromScreenAndShare::writeStickerToDisk);
}

void CatchImageFromScreenAndShare::hideToasts() {
    if (savedToast) savedToast->hide();
    if (failedToast) failedToast->hide();
}

Ref<Picture> CatchImageFromScreenAndShare::clipTexture(Ref<Picture> frame, Ref<RenderTarget> target) {
    Camera* camera = Camera::main();
    if (!frame || !target || !backgroundImage || !camera) return {};
    target->readPixels(*frame, Rect{0, 0, static_cast<float>(target->width()), static_cast<float>(target->height())},
                       0, 0);
    return clipFrame(*frame, camera->viewHeight(), camera->aspect(), *backgroundImage);
}

std::vector<uint8_t> CatchImageFromScreenAndShare::renderPng() {
    if (!backgroundImage) {
        Log::line("Nothing to export: no template renderer is set");
        return {};
    }
    hideToasts();
    Ref<Picture> clipped = captureComposition(*backgroundImage);
    if (!clipped) return {};
    std::vector<uint8_t> png = clipped->encodePng();
    clipped->destroy();
    Resources::sweep();
    if (png.empty()) Log::line("Couldn't encode the picture as PNG");
    return png;
}

void CatchImageFromScreenAndShare::saveToAlbum(const char* album, const std::vector<uint8_t>& png) {
    const Services& services = Services::current();
    const std::string name = galleryFileName(services.app->localTime());
    Result<std::string> saved = png.empty() ? Result<std::string>(IoError{"nothing to save"})
                                            : services.gallery->saveToGallery(album, name, png);
    if (!saved) {
        Log::line("Couldn't save the picture to the album " + std::string(album) + ": " + saved.reason());
        if (failedToast) failedToast->show(name);
        return;
    }
    Log::line("Saved " + *saved);
    const std::string& path = *saved;
    if (savedToast) savedToast->show(path.substr(path.find_last_of('/') + 1));
}

void CatchImageFromScreenAndShare::writeImageToDisk() {
    saveToAlbum(kAlbum, renderPng());
    catchCompleteEvent.invoke();
}

void CatchImageFromScreenAndShare::writeImage() {
    const std::string dir = Services::current().files->persistentDataPath();
    // A failed write must not share whatever an earlier share left under that name.
    if (writeDataFile(dir, imageName, renderPng(), "the picture to share"))
        if (!Services::current().share->shareFile(dir + "/" + imageName) && shareFailedToast)
            shareFailedToast->show(dir + "/" + imageName);
    catchCompleteEvent.invoke();
}

void CatchImageFromScreenAndShare::writeStickerToDisk(Ref<Picture> picture) {
    std::vector<uint8_t> png;
    if (picture) png = picture->encodePng();
    else Log::line("Couldn't save the sticker: there is no picture");
    saveToAlbum(kStickerAlbum, png);
    Resources::sweep();
    catchCompleteEvent.invoke();
}

}  // namespace gz
