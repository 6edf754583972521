/*
 * Keeps one process-wide store of asset loaders, search directories, loaded assets and named app
 * objects. load looks in the cache first, then picks a loader by the held type, finds the file
 * through the search directories and records the result under two keys: the relative path with its
 * type, and the full path. Loaders and directories therefore have to be registered before the
 * first load that needs them.
 */
#include "platform/io/Assets.h"

#include <filesystem>
#include <map>
#include <unordered_map>

#include "platform/core/Resource.h"

namespace gz {
namespace {
struct AssetState {
    std::unordered_map<std::type_index, Assets::Loader> loaders;
    // The type is part of the key, so one path loaded for two held types has two entries.
    std::map<std::pair<std::string, std::type_index>, Ref<Object>> cache;
    std::map<std::string, Ref<Object>> byFile;
    std::vector<std::string> dirs;
    std::unordered_map<std::string, Ref<Object>> appObjects;
};
// A function-local static is built on first use, so registrations made during static
// initialisation already find it.
AssetState& state() {
    static AssetState s;
    return s;
}
}  // namespace

void Assets::addLoader(const std::type_info& held, Loader loader) { state().loaders[std::type_index(held)] = std::move(loader); }

void Assets::addSearchDir(const std::string& dir) {
    for (auto& d : state().dirs)
        if (d == dir) return;
    state().dirs.push_back(dir);
}

const std::vector<std::string>& Assets::searchDirs() { return state().dirs; }

std::string Assets::find(const std::string& rel) {
    // Any ".." is refused, even inside a name such as "a..b.png".
    if (rel.empty() || rel.find("..") != std::string::npos) return {};
    std::error_code ec;
    if (std::filesystem::path(rel).is_absolute()) return std::filesystem::is_regular_file(rel, ec) ? rel : std::string{};
    for (auto& d : state().dirs) {
        auto p = std::filesystem::path(d) / rel;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

Object* Assets::load(const std::string& rel, const std::type_info& held, std::string& error) {
    auto& s = state();
    auto key = std::make_pair(rel, std::type_index(held));
    // An entry whose object is gone counts as a miss and is loaded again.
    if (auto it = s.cache.find(key); it != s.cache.end() && it->second) return it->second.get();
    auto loader = s.loaders.find(std::type_index(held));
    if (loader == s.loaders.end()) {
        error = "\"" + rel + "\" is not a reference (\"@path\", \"@path#Type\" or \"asset:Name\")";
        return nullptr;
    }
    std::string file = find(rel);
    if (file.empty()) {
        error = "asset file not found: \"" + rel + "\"";
        return nullptr;
    }
    Object* o = loader->second(file, error);
    // A failure is not cached, so the next request runs the loader again.
    if (!o) return nullptr;
    // Assets loaded from files stay loaded: the sweep leaves them alone.
    if (auto* r = dynamic_cast<Resource*>(o)) r->retained = true;
    s.cache[key] = Ref<Object>(o);
    // The full path from find() is the key that isLoadedFile looks up.
    s.byFile[file] = Ref<Object>(o);
    return o;
}

std::string Assets::pathOf(const Object& asset) {
    for (auto& [key, ref] : state().cache)
        if (ref.get() == &asset) return key.first;
    return {};
}

bool Assets::isLoadedFile(const std::string& file) {
    auto it = state().byFile.find(file);
    return it != state().byFile.end() && it->second;
}

void Assets::clearCache() {
    state().cache.clear();
    state().byFile.clear();
}

// A name already in use is rebound to the new object.
void AppObjects::add(const std::string& name, Object* object) { state().appObjects[name] = Ref<Object>(object); }
void AppObjects::remove(const std::string& name) { state().appObjects.erase(name); }
// Gives null both for an unknown name and for an entry whose object is gone.
Object* AppObjects::find(const std::string& name) {
    auto it = state().appObjects.find(name);
    return it == state().appObjects.end() ? nullptr : it->second.get();
}

std::string AppObjects::nameOf(const Object& object) {
    for (auto& [name, ref] : state().appObjects)
        if (ref.get() == &object) return name;
    return {};
}

}  // namespace gz
