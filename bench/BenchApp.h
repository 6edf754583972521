#pragma once
// The app without a window for benchmarks that run real scenes: test services in a scratch data
// directory of its own, an engine of the given size on the app's scene folder, a renderer with two
// workers (as a phone runs it), a headless shell and the app-wide objects. All of it goes with it.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/Registration.h"
#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/io/Assets.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Services.h"
#include "platform/shell/HeadlessShell.h"
#include "store/Manager.h"

namespace gz {

class BenchApp {
public:
    BenchApp(int width, int height) {
        static int instances = 0;
        registerAllTypes();
        Log::setQuiet(true);
        dataDir = std::filesystem::temp_directory_path() /
                  ("gramzel-bench-" + std::to_string(::getpid()) + "-" + std::to_string(instances++));
        std::filesystem::create_directories(dataDir);
        Services::install(Services::makeTest(dataDir.string()));
        engine = std::make_unique<Engine>(EngineOptions{width, height, 1.0 / 60, {AppOptions::defaultScenesDir()}});
        renderer = std::make_unique<Renderer>(2);
        engine->renderStage = renderer.get();
        engine->betweenFrames.push_back([] { Services::current().plugin->pump(); });
        shell = std::make_unique<HeadlessShell>(*engine);
        createAppObjects();
    }
    ~BenchApp() {
        shell.reset();
        engine->renderStage = nullptr;
        engine.reset();
        renderer.reset();
        destroyAppObjects();
        Services::reset();
        Resources::destroyAll();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    BenchApp(const BenchApp&) = delete;
    BenchApp& operator=(const BenchApp&) = delete;

    Manager& store() const { return *static_cast<Manager*>(AppObjects::find("Manager")); }
    // Loads a scene and runs it for `frames` frames without input.
    void load(const std::string& scene, int frames) {
        engine->scenes().requestLoad(scene);
        shell->step(frames);
    }

    std::filesystem::path dataDir;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<HeadlessShell> shell;
};

}  // namespace gz
