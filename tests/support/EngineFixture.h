#pragma once
// The headless fixture: a fresh engine, renderer, test services in a temporary data directory, and
// the app's registrations. Load a scene or build nodes in code, step frames, give input, read the log.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Registration.h"
#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/io/Assets.h"
#include "platform/io/SceneLoader.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Services.h"
#include "platform/shell/HeadlessShell.h"

namespace gz::test {

class EngineFixture : public ::testing::Test {
protected:
    // Screen size of the virtual screen; override before SetUp runs (in the constructor).
    int screenWidth = 540;
    int screenHeight = 960;
    // The app's column for wide screens (kPhoneViewAspect), or 0 for a view as wide as the screen.
    float maxViewAspect = 0;

    void SetUp() override {
        registerAllTypes();
        Log::setQuiet(true);
        Log::clear();
        resetAppStatics();
        dataDir = std::filesystem::temp_directory_path() /
                  ("gramzel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        Services::install(Services::makeTest(dataDir.string()));
        startEngine();
        createAppObjects();
    }

    void TearDown() override {
        stopEngine();
        destroyAppObjects();
        Services::reset();
        Resources::destroyAll();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    void startEngine() {
        EngineOptions o;
        o.screenWidth = screenWidth;
        o.screenHeight = screenHeight;
        o.maxViewAspect = maxViewAspect;
        o.sceneDirs = {std::string(GRAMZEL_SOURCE_DIR) + "/scenes", std::string(GRAMZEL_SOURCE_DIR) + "/tests/scenes"};
        engine = std::make_unique<Engine>(o);
        renderer = std::make_unique<Renderer>(2);
        engine->renderStage = renderer.get();
        // Plugin results arrive between frames, as in the app.
        engine->betweenFrames.push_back([] { Services::current().plugin->pump(); });
        shell = std::make_unique<HeadlessShell>(*engine);
    }

    void stopEngine() {
        shell.reset();
        if (engine) engine->renderStage = nullptr;
        engine.reset();
        renderer.reset();
    }

    // A new engine on the same data directory and app objects: what the next launch sees of this one
    // is only what it left in files.
    void relaunch() {
        stopEngine();
        destroyAppObjects();
        resetAppStatics();
        startEngine();
        createAppObjects();
    }

    // Loads a scene by name (from scenes/ or tests/scenes/) and runs its first frame.
    void loadScene(const std::string& name) {
        engine->scenes().requestLoad(name);
        step();
    }

    // A main camera showing 2 * orthographicSize world units of height, centred on the origin.
    Camera* addCamera(float orthographicSize = 5) {
        Node* n = engine->scene().createNode("Main Camera");
        n->transform.setLocalPosition({0, 0, -10});
        auto* c = n->add<Camera>();
        c->orthographicSize = orthographicSize;
        return c;
    }

    Node* makeNode(const std::string& name, const Vec3& position = {}) {
        Node* n = engine->scene().createNode(name);
        n->transform.setLocalPosition(position);
        return n;
    }

    void step(int frames = 1) { shell->step(frames); }
    Scene& scene() { return engine->scene(); }

    // The frame just shown against one drawn from scratch now: a reused frame must never differ.
    ::testing::AssertionResult matchesFreshFrame() {
        std::vector<uint32_t> shown = renderer->frame();
        renderer->invalidate();
        renderer->renderFrame(*engine);
        if (renderer->frame() == shown) return ::testing::AssertionSuccess();
        size_t differing = 0;
        for (size_t i = 0; i < shown.size(); ++i) differing += shown[i] != renderer->frame()[i];
        return ::testing::AssertionFailure() << differing << " pixels stale";
    }

    std::unique_ptr<Engine> engine;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<HeadlessShell> shell;
    std::filesystem::path dataDir;

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
};

}  // namespace gz::test
