#pragma once
// Fills the user's sticker menu from the PNG files in the sticker folder, once, when the library
// starts: a share of every frame decodes the next files in the menu's order, so the first page
// shows at once and a folder of thousands never holds a frame up. Only files named like imported
// stickers are shown (".png", at least three "_" parts); each entry is named by the first three
// parts and points at the file that name stands for.

#include <chrono>
#include <string>
#include <vector>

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
    void onFrame() override;
    // True while listed stickers wait to be decoded; a few are decoded every frame.
    bool loading() const { return started_ && next_ < pending_.size(); }

    // A new picture from the PNG file at `path`; none when no file is there or it cannot be decoded. Larger
    // images come reduced to kMaxStickerSize on their longer side.
    static Ref<Picture> LoadPNG(const std::string& path);
    // The entry name of a listed file name, or empty when the folder rules skip the file.
    static std::string entryNameOf(const std::string& fileName);
    // The persistent data directory + "/" + `folder`.
    static std::string folderPath(const std::string& folder = kFolderName);

private:
    // The share of a frame the decoding may take before the rest waits for the next frame.
    static constexpr std::chrono::milliseconds kFrameShare{20};
    struct Pending {
        std::string file, name;
    };
    void loadSome();

    std::vector<Pending> pending_;
    size_t next_ = 0;
    bool started_ = false;
    bool menuShown_ = false;
};

}  // namespace gz
