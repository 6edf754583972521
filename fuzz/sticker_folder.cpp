// The sticker folder loader on any folder contents: the input is a few files (a name, then bytes),
// written into a scratch data directory's sticker folder, which the library's loader then lists,
// names and decodes as the sticker screen does. Names are kept inside the folder.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/Registration.h"
#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/services/Services.h"
#include "platform/shell/HeadlessShell.h"
#include "workspace/LoadStickersToMenu.h"

namespace {

namespace fs = std::filesystem;

struct World {
    fs::path dataDir = fs::temp_directory_path() / ("gramzel-fuzz-stickers-" + std::to_string(::getpid()));
    std::unique_ptr<gz::Engine> engine;
    std::unique_ptr<gz::HeadlessShell> shell;
    World() {
        gz::registerAllTypes();
        gz::Log::setQuiet(true);
        fs::create_directories(dataDir);
        gz::Services::install(gz::Services::makeTest(dataDir.string()));
        engine = std::make_unique<gz::Engine>(gz::EngineOptions{64, 64, 1.0 / 60, {}});
        shell = std::make_unique<gz::HeadlessShell>(*engine);
    }
};

// One byte of name length, the name, two bytes of content length, the content.
void writeFiles(const uint8_t* data, size_t size, const fs::path& folder) {
    size_t at = 0;
    for (int files = 0; files < 6 && at < size; ++files) {
        size_t n = data[at++] % 64;
        if (at + n > size) return;
        std::string name(reinterpret_cast<const char*>(data + at), n);
        at += n;
        for (char& c : name)
            if (c == '/' || c == '\0') c = '_';
        if (name.empty() || name == "." || name == "..") continue;
        size_t len = 0;
        if (at + 2 <= size) len = data[at] | (data[at + 1] << 8), at += 2;
        len = std::min(len, size - at);
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(data + at),
                                                             static_cast<std::streamsize>(len));
        at += len;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    fs::path folder = world.dataDir / gz::LoadStickersToMenu::kFolderName;
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    writeFiles(data, size, folder);

    gz::Scene& scene = world.engine->scene();
    gz::Node* menu = scene.createNode("Menu");
    gz::Node* container = scene.createNode("Container");
    container->setParent(menu, false);
    gz::Node* host = scene.createNode("Loader");
    auto* loader = host->add<gz::LoadStickersToMenu>();
    loader->menu = menu;
    loader->menuContainer = container;
    world.shell->step(1);
    menu->destroy();
    host->destroy();
    world.shell->step(1);
    gz::Log::clear();
    gz::Resources::sweep();
    return 0;
}
