// The input-script reader on any text, run against an empty scene: a bad line gives an error naming
// it, never a crash or a hang. Screenshots may only name a plain file, which lands in a scratch folder.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Registration.h"
#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/scene/Engine.h"
#include "platform/shell/HeadlessShell.h"

namespace {

struct World {
    std::unique_ptr<gz::Engine> engine;
    std::unique_ptr<gz::HeadlessShell> shell;
    World() {
        gz::registerAllTypes();
        gz::Log::setQuiet(true);
        auto dir = std::filesystem::temp_directory_path() / ("gramzel-fuzz-script-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        engine = std::make_unique<gz::Engine>(gz::EngineOptions{64, 64, 1.0 / 60, {}});
        shell = std::make_unique<gz::HeadlessShell>(*engine);
    }
};

// Screenshot paths with a folder in them could reach anywhere on the machine.
bool writesOnlyHere(const std::string& text) {
    size_t at = 0;
    while ((at = text.find("screenshot", at)) != std::string::npos) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.find('/') != std::string::npos || line.find("..") != std::string::npos) return false;
        at += 10;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!writesOnlyHere(text)) return 0;
    std::vector<std::string> errors;
    world.shell->runScriptText(text, "fuzz", errors);
    gz::Log::clear();
    gz::Resources::sweep();
    return 0;
}
