// The scene and prefab loader on any text: every fault is an error naming the file, never a crash.
// The text goes through a file because that is the loader's only entry, as in the app.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "app/Registration.h"
#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/io/SceneLoader.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace {

gz::Engine& engine() {
    static std::unique_ptr<gz::Engine> e = [] {
        gz::registerAllTypes();
        gz::Log::setQuiet(true);
        return std::make_unique<gz::Engine>(
            gz::EngineOptions{540, 960, 1.0 / 60, {std::string(GRAMZEL_SOURCE_DIR) + "/scenes"}});
    }();
    return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gz::Engine& e = engine();
    static const std::string file = "/tmp/gramzel-fuzz-scene-" + std::to_string(::getpid()) + ".json";
    {
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        gz::Scene scratch(e);
        gz::SceneLoader loader;
        loader.check(file, scratch);
    }
    gz::Log::clear();
    gz::Resources::sweep();
    return 0;
}
