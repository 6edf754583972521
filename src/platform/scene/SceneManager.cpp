/*
 * Maps scene names to files and swaps the running scene for another. A request only stores a name,
 * and applyPending carries it out when the engine reaches that step of a frame. Loading clears the
 * old nodes, builds the new ones, then starts decoding pictures for the scenes that can follow.
 */
#include "platform/scene/SceneManager.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/io/SceneLoader.h"
#include "platform/render/PictureFiles.h"
#include "platform/scene/Engine.h"

namespace gz {

void SceneManager::requestLoad(const std::string& name) { pending_ = name; }

std::string SceneManager::fileFor(const std::string& name) const {
    // Two dots anywhere rule a name out, so "a..b" finds no file either.
    if (name.empty() || name.find("..") != std::string::npos) return {};
    for (auto& dir : engine_.sceneDirs()) {
        std::filesystem::path p = std::filesystem::path(dir) / (name + ".json");
        // With an error code, a path that cannot be examined counts as absent instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

bool SceneManager::loadNow(const std::string& name) {
    std::string file = fileFor(name);
    Scene& scene = engine_.scene();
    scene.destroyUnkept();
    // Runs after the old nodes are gone, so their routines are dropped before the new scene is
    // built.
    engine_.routines().prune();
    if (file.empty()) {
        Log::engine("scene not found: " + name);
        scene.name = name;
        return false;
    }
    // The scene's pictures decode on workers while its nodes are built; the loader takes them.
    const SceneLoader::Needs needs = SceneLoader::needsOf(file, engine_.sceneDirs());
    PictureFiles::prefetch(needs.pictureFiles);
    SceneLoader loader;
    bool ok = loader.loadScene(file, scene);
    for (auto& e : loader.errors()) Log::engine(e);
    scene.name = name;
    Log::engine("scene loaded: " + name);
    // The scenes it leads to get theirs decoded while it shows (the splash, a menu).
    std::vector<std::string> ahead;
    for (const std::string& next : needs.sceneNames) {
        const std::string nextFile = fileFor(next);
        // A scene that leads back to itself is skipped, as its pictures were already requested
        // above.
        if (nextFile.empty() || nextFile == file) continue;
        for (std::string& picture : SceneLoader::needsOf(nextFile, engine_.sceneDirs()).pictureFiles)
            if (std::find(ahead.begin(), ahead.end(), picture) == ahead.end()) ahead.push_back(std::move(picture));
    }
    PictureFiles::prefetch(ahead);
    return ok;
}

void SceneManager::applyPending() {
    if (!pending_) return;
    // A refusal leaves the request in place, so the question is asked again next frame.
    if (mayLoad && !mayLoad(*pending_)) return;
    // The request is emptied before loading, so one made by a hook of the new scene survives for
    // the next frame.
    std::string name = std::move(*pending_);
    pending_.reset();
    loadNow(name);
}

}  // namespace gz
