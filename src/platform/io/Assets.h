#pragma once
// Asset files (sprites, pictures, fonts) found by relative path, and the app-wide objects that scene
// files reach as "asset:Name" (the one project store).

#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/core/Object.h"

namespace gz {

class Assets {
public:
    using Loader = std::function<Object*(const std::string& file, std::string& error)>;
    // A loader for assets held as `T` (e.g. Sprite from a PNG file).
    static void addLoader(const std::type_info& held, Loader loader);
    // Loads (once; later calls give the same object) the asset at a relative path for a field of
    // type `held`. None with an error when the file or a loader is missing.
    static Object* load(const std::string& relativePath, const std::type_info& held, std::string& error);
    // Directories searched in order: generated assets first, then hand-written ones.
    static void addSearchDir(const std::string& dir);
    static const std::vector<std::string>& searchDirs();
    // Full path of an asset file, or "" when no search directory has it.
    static std::string find(const std::string& relativePath);
    // The relative path an asset was loaded by, or "" when the object is not a loaded asset.
    static std::string pathOf(const Object& asset);
    // Whether an asset was loaded from this file (full path, as find() gives it) and is still cached.
    static bool isLoadedFile(const std::string& file);
    static void clearCache();
};

class AppObjects {
public:
    static void add(const std::string& name, Object* object);
    static void remove(const std::string& name);
    static Object* find(const std::string& name);
    // The name an app-wide object goes by, or "".
    static std::string nameOf(const Object& object);
};

}  // namespace gz
