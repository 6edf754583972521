#pragma once
// Exports the finished composition: renders the main camera once into an offscreen target one and a
// half times the screen, cuts the template's rectangle out of the frame and saves it as PNG (no
// alpha) to the gallery album "Gramzel", or writes it for sharing and opens the share sheet. Also
// saves a given picture to the sticker album. Nothing is kept between calls.
//
// Toasts confirm a save with the file's name, or say it failed; they are hidden while the frame
// renders so a confirmation still on screen never ends up in the next picture.

#include <cstdint>
#include <string>
#include <vector>

#include "export/Toast.h"
#include "platform/core/Component.h"
#include "platform/reflect/Events.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

class CatchImageFromScreenAndShare : public Component {
public:
    static constexpr const char* kAlbum = "Gramzel";
    static constexpr const char* kStickerAlbum = "GramzelStickers";

    Ref<SpriteRenderer> backgroundImage;
    std::string imageName;
    BoundEvent catchCompleteEvent;
    Ref<Toast> savedToast;
    Ref<Toast> failedToast;
    Ref<Toast> shareFailedToast;  // nothing on the machine took the shared picture

    static void describe(TypeInfo<CatchImageFromScreenAndShare>& t);

    void writeImageToDisk();
    void writeImage();
    void writeStickerToDisk(Ref<Picture> picture);
    // Reads the active target into `frame` and cuts the template's rectangle out of it, by the main
    // camera's view. The caller destroys the result.
    Ref<Picture> clipTexture(Ref<Picture> frame, Ref<RenderTarget> target);

    // The PNG of the composition as writeImageToDisk saves it; empty on failure (logged).
    std::vector<uint8_t> renderPng();

private:
    void saveToAlbum(const char* album, const std::vector<uint8_t>& png);
    void hideToasts();
};

}  // namespace gz
