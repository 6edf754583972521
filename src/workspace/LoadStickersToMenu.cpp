#include "workspace/LoadStickersToMenu.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/services/Files.h"
#include "platform/services/ImageImport.h"
#include "platform/services/Services.h"
#include "toolkit/VelMenuItem.h"

namespace gz {

void LoadStickersToMenu::describe(TypeInfo<LoadStickersToMenu>& t) {
    t.field("folderName", &LoadStickersToMenu::folderName)
        .field("menu", &LoadStickersToMenu::menu)
        .field("menuContainer", &LoadStickersToMenu::menuContainer);
}

std::string LoadStickersToMenu::folderPath(const std::string& folder) {
    return Services::current().files->persistentDataPath() + "/" + folder;
}

std::string LoadStickersToMenu::entryNameOf(const std::string& fileName) {
    if (!fileName.ends_with(".png")) return {};
    std::vector<std::string> parts;
    const std::string stem = fileName.substr(0, fileName.find('.'));
    size_t from = 0;
    while (true) {
        const size_t at = stem.find('_', from);
        parts.push_back(stem.substr(from, at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    // The whole file name must have three parts, and so must the name before its first dot,
    // which is what the entry is named by.
    const auto wholeParts = std::count(fileName.begin(), fileName.end(), '_') + 1;
    if (wholeParts <= 2 || parts.size() < 3) return {};
    return parts[0] + "_" + parts[1] + "_" + parts[2];
}

Ref<Picture> LoadStickersToMenu::LoadPNG(const std::string& path) {
    const Files& files = *Services::current().files;
    if (!files.exists(path)) return nullptr;
    auto bytes = files.readAllBytes(path);
    if (!bytes) return nullptr;
    // Straight to the bounded size, row by row: a small file may claim a huge image, and a sticker is
    // never shown or saved larger than this.
    auto image = decodeImage(*bytes, kMaxStickerSize);
    if (!image) return nullptr;
    return pictureFromImage(std::move(*image), false);
}

void LoadStickersToMenu::onStart() {
    const std::string folder = folderPath(folderName);
    const Files& files = *Services::current().files;
    if (!files.directoryExists(folder)) return;
    auto listed = files.list(folder);
    if (!listed) {
        Log::line("Couldn't list the sticker folder " + folder + ": " + listed.reason());
        return;
    }
    for (const std::string& file : *listed) {
        const std::string name = entryNameOf(std::filesystem::path(file).filename().string());
        if (name.empty()) continue;
        Ref<Picture> picture = LoadPNG(file);
        if (!picture) {
            Log::line("Nie mozna wczytać pliku z naklejka: " + file);
            continue;
        }
        Node* entry = node()->scene()->createNode(name);
        entry->add<SpriteRenderer>()->setSprite(Sprite::whole(picture));
        VelMenuItem* item = entry->add<VelMenuItem>();
        item->path = folder + "/" + name + ".png";
        item->selected = true;
        if (menuContainer) entry->setParent(menuContainer.get(), true);
    }
    if (menu) menu->setActive(true);
}

}  // namespace gz
