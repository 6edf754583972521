#include "workspace/DeleteOrAddStickers.h"

#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/services/Files.h"
#include "platform/services/Services.h"
#include "toolkit/VelMenuItem.h"
#include "workspace/LoadStickersToMenu.h"

namespace gz {

namespace fs = std::filesystem;

void DeleteOrAddStickers::describe(TypeInfo<DeleteOrAddStickers>& t) {
    t.field("ActiveDelete", &DeleteOrAddStickers::ActiveDelete)
        .field("DeactiveDelete", &DeleteOrAddStickers::DeactiveDelete)
        .field("addStickerEvent", &DeleteOrAddStickers::addStickerEvent)
        .field("deleteStickerEvent", &DeleteOrAddStickers::deleteStickerEvent)
        .method("activateItemSticker", &DeleteOrAddStickers::activateItemSticker);
}

namespace {

// The path with "..", "." and symbolic links resolved; empty when that fails.
fs::path resolved(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) return {};
    fs::path out = fs::weakly_canonical(absolute, ec);
    return ec ? fs::path{} : out;
}

}  // namespace

bool DeleteOrAddStickers::isInsideFolder(const std::string& path, const std::string& folder) {
    // The entry itself is not resolved: a sticker that is a link lives in the folder even when its
    // target does not, and deleting it removes the link.
    const fs::path entry(path);
    const fs::path name = entry.filename();
    if (name.empty() || name == "." || name == "..") return false;
    const fs::path parent = resolved(entry.parent_path().empty() ? fs::path(".") : entry.parent_path());
    const fs::path dir = resolved(folder);
    if (parent.empty() || dir.empty()) return false;
    return parent == dir;
}

std::string DeleteOrAddStickers::stickerFolder() const {
    // The loader that fills the user's menu knows the folder; the one on this node first.
    LoadStickersToMenu* loader = node()->get<LoadStickersToMenu>();
    if (!loader && node()->scene())
        for (const auto& root : node()->scene()->roots())
            if (!root->isDestroyed())
                if ((loader = root->getInChildren<LoadStickersToMenu>(true))) break;
    return LoadStickersToMenu::folderPath(loader ? loader->folderName : LoadStickersToMenu::kFolderName);
}

void DeleteOrAddStickers::activateItemSticker(VelMenuItem* entry) {
    Log::line("activate");
    if (!entry) return;
    if (!ActiveDelete || !ActiveDelete->activeSelf()) {
        addStickerEvent.invoke(entry);
        return;
    }
    // Built-in stickers have no file behind them.
    if (entry->path.empty()) return;
    if (isInsideFolder(entry->path, stickerFolder()))
        (void)Services::current().files->deleteFile(entry->path);
    else
        Log::line("Not deleting a sticker outside the sticker folder: " + entry->path);
    deleteStickerEvent.invoke(entry);
}

}  // namespace gz
