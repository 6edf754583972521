/*
 * Turns the composition into PNG bytes and sends them to the gallery or the share sheet. renderPng
 * does the capture and encoding for both routes and reports trouble as an empty vector, which
 * saveToAlbum and writeDataFile each treat as a failure, so the callers need no check of their
 * own. Stickers skip the capture and go straight from a given picture to saveToAlbum. The three
 * registered actions end by firing the completion event, whatever the outcome.
 */
#include "export/CatchImageFromScreenAndShare.h"

#include <cerrno>

#include "export/FrameClip.h"
#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/services/Services.h"
#include "store/LanguageManager.h"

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

std::vector<uint8_t> CatchImageFromScreenAndShare::renderPng() {
    if (!backgroundImage) {
        Log::line("Nothing to export: no template renderer is set");
        return {};
    }
    hideToasts();
    Ref<Picture> clipped = captureComposition(*backgroundImage);
    if (!clipped) return {};
    std::vector<uint8_t> png = clipped->encodePng();
    // captureComposition hands over ownership, and the pixels are no longer needed once encoded.
    clipped->destroy();
    Resources::sweep();
    if (png.empty()) Log::line("Couldn't encode the picture as PNG");
    return png;
}

std::string CatchImageFromScreenAndShare::saveFailureText(int code, bool polish) {
    switch (code) {
        // A spent quota reads as a full disk, since the user's remedy is the same: free some
        // space.
        case ENOSPC:
        case EDQUOT: return polish ? "Brak miejsca na dysku" : "The disk is full";
        case EROFS: return polish ? "Dysk jest tylko do odczytu" : "The disk is read-only";
        case EACCES:
        case EPERM: return polish ? "Brak uprawnień do zapisu" : "No permission to write there";
        default: return polish ? "Nie można zapisać pliku" : "The file could not be written";
    }
}

void CatchImageFromScreenAndShare::saveToAlbum(const char* album, const std::vector<uint8_t>& png) {
    const Services& services = Services::current();
    const std::string name = galleryFileName(services.app->localTime());
    // Empty bytes become an error here without touching the gallery, so a failed render and a
    // failed write share the one log line and toast below.
    Result<std::string> saved = png.empty() ? Result<std::string>(IoError{"nothing to save"})
                                            : services.gallery->saveToGallery(album, name, png);
    if (!saved) {
        Log::line("Couldn't save the picture to the album " + std::string(album) + ": " + saved.reason());
        if (failedToast) failedToast->show(saveFailureText(saved.error().code, LanguageManager::globalPolish));
        return;
    }
    Log::line("Saved " + *saved);
    const std::string& path = *saved;
    // Only the part after the last slash is shown: "a/b/c.png" gives "c.png". Without a slash,
    // find_last_of gives npos, which plus one wraps to 0 and keeps the whole string.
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
    // Fires after a failure too, so a listener can't take it as proof that something was shared.
    catchCompleteEvent.invoke();
}

void CatchImageFromScreenAndShare::writeStickerToDisk(Ref<Picture> picture) {
    std::vector<uint8_t> png;
    // The picture stays the caller's: it is encoded but not destroyed, unlike the capture in
    // renderPng. Without one, `png` stays empty and saveToAlbum reports the failure.
    if (picture) png = picture->encodePng();
    else Log::line("Couldn't save the sticker: there is no picture");
    saveToAlbum(kStickerAlbum, png);
    Resources::sweep();
    catchCompleteEvent.invoke();
}

}  // namespace gz
