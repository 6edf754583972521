#include "platform/scene/SceneManager.h"

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/io/SceneLoader.h"
#include "platform/scene/Engine.h"

namespace gz {

void SceneManager::requestLoad(const std::string& name) { pending_ = name; }

std::string SceneManager::fileFor(const std::string& name) const {
    if (name.empty() || name.find("..") != std::string::npos) return {};
    for (auto& dir : engine_.sceneDirs()) {
        std::filesystem::path p = std::filesystem::path(dir) / (name + ".json");
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

bool SceneManager::loadNow(const std::string& name) {
    std::string file = fileFor(name);
    Scene& scene = engine_.scene();
    scene.destroyUnkept();
    engine_.routines().prune();
    if (file.empty()) {
        Log::engine("scene not found: " + name);
        scene.name = name;
        return false;
    }
    SceneLoader loader;
    bool ok = loader.loadScene(file, scene);
    for (auto& e : loader.errors()) Log::engine(e);
    scene.name = name;
    Log::engine("scene loaded: " + name);
    return ok;
}

void SceneManager::applyPending() {
    if (!pending_) return;
    std::string name = std::move(*pending_);
    pending_.reset();
    loadNow(name);
}

}  // namespace gz
