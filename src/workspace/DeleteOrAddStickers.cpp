#include "workspace/DeleteOrAddStickers.h"

#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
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
fs::path resolved(const std::string& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) return {};
    fs::path out = fs::weakly_canonical(absolute, ec);
    return ec ? fs::path{} : out;
}

}  // namespace

bool DeleteOrAddStickers::isInsideFolder(const std::string& path, const std::string& folder) {
    const fs::path file = resolved(path);
    const fs::path dir = resolved(folder);
    if (file.empty() || dir.empty()) return false;
    return file.has_filename() && file.parent_path() == dir;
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
    if (isInsideFolder(entry->path, LoadStickersToMenu::folderPath()))
        (void)Services::current().files->deleteFile(entry->path);
    else
        Log::line("Not deleting a sticker outside the sticker folder: " + entry->path);
    deleteStickerEvent.invoke(entry);
}

}  // namespace gz
