#include "workspace/LoadStickersToMenu.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/services/Files.h"
#include "platform/services/ImageImport.h"
#include "platform/services/Services.h"
#include "toolkit/TextOrder.h"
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
        std::string name = entryNameOf(std::filesystem::path(file).filename().string());
        if (!name.empty()) pending_.push_back({file, std::move(name)});
    }
    // In the order the menu shows its entries, so the first page is decoded first.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return cultureTextLess(a.name, b.name); });
    started_ = true;
    loadSome();
}

void LoadStickersToMenu::onFrame() {
    if (loading()) loadSome();
}

void LoadStickersToMenu::loadSome() {
    const std::string folder = folderPath(folderName);
    const auto start = std::chrono::steady_clock::now();
    // At least one a frame; then as many as fit the frame's share, so a large folder never holds a
    // frame up for long.
    while (next_ < pending_.size()) {
        const Pending& p = pending_[next_++];
        Ref<Picture> picture = LoadPNG(p.file);
        if (!picture) {
            Log::line("Nie mozna wczytać pliku z naklejka: " + p.file);
        } else {
            Node* entry = node()->scene()->createNode(p.name);
            entry->add<SpriteRenderer>()->setSprite(Sprite::whole(picture));
            VelMenuItem* item = entry->add<VelMenuItem>();
            item->path = folder + "/" + p.name + ".png";
            item->selected = true;
            if (menuContainer) entry->setParent(menuContainer.get(), true);
        }
        if (std::chrono::steady_clock::now() - start >= kFrameShare) break;
    }
    // The page shows with its first entries; the rest join it over the next frames.
    if (!menuShown_ && menu) menu->setActive(true);
    menuShown_ = true;
    if (!loading()) pending_.clear();
}

}  // namespace gz
