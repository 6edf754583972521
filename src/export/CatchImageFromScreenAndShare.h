#pragma once
// Exports the finished composition: renders the main camera's scene once, framed on the template
// alone at its full resolution (never under 1620 wide, nor under 1.5 times its size on screen),
// and saves it as PNG (no alpha) to the gallery album "Gramzel", or writes it for sharing and opens
// the share sheet. The window's size and shape do not change the picture. Also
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

    // Why a save failed, for the failure toast's "{}": the full disk, a read-only disk and a missing
    // permission by name (from the system's errno), anything else in general words.
    static std::string saveFailureText(int code, bool polish);

    void writeImageToDisk();
    void writeImage();
    void writeStickerToDisk(Ref<Picture> picture);
    // The PNG of the composition as writeImageToDisk saves it; empty on failure (logged).
    std::vector<uint8_t> renderPng();

private:
    void saveToAlbum(const char* album, const std::vector<uint8_t>& png);
    void hideToasts();
};

}  // namespace gz
