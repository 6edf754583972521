#pragma once
// Fills the user's sticker menu from the PNG files in the sticker folder, once, when the library
// starts. Only files named like imported stickers are shown (".png", at least three "_" parts);
// each entry is named by the first three parts and points at the file that name stands for.

#include <string>

#include "platform/core/Component.h"
#include "platform/render/Picture.h"

namespace gz {

template <class T>
class TypeInfo;

class LoadStickersToMenu : public Component {
public:
    static constexpr const char* kFolderName = "Naklejki";
    // The longer side a sticker's picture is decoded to at most.
    static constexpr int kMaxStickerSize = 1024;

    std::string folderName = kFolderName;
    Ref<Node> menu;           // activated when loading ends
    Ref<Node> menuContainer;  // the entries go under it

    static void describe(TypeInfo<LoadStickersToMenu>& t);

    void onStart() override;

    // A new picture from the PNG file at `path`; none when no file is there or it cannot be decoded. Larger
    // images come reduced to kMaxStickerSize on their longer side.
    static Ref<Picture> LoadPNG(const std::string& path);
    // The entry name of a listed file name, or empty when the folder rules skip the file.
    static std::string entryNameOf(const std::string& fileName);
    // The persistent data directory + "/" + `folder`.
    static std::string folderPath(const std::string& folder = kFolderName);
};

}  // namespace gz
