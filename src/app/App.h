#pragma once
// The app: command line, services, engine, the first scene, and the window or the headless loop.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/Services.h"

namespace gz {

constexpr const char* kStartScene = "Start";
constexpr const char* kDemoScene = "dev/demo";

// The page's threaded program draws on two workers besides the main thread.
#ifndef GRAMZEL_RENDER_THREADS
#define GRAMZEL_RENDER_THREADS 2
#endif

struct AppOptions {
    bool help = false;
    bool headless = false;
    bool lintScenes = false;
    std::string scene;  // empty: the start screen
    std::string script;
    std::string screenshot;
    std::string frameTimes;  // headless: each frame's milliseconds, one a line
    std::string scenesDir;
    int width = 540, height = 960;
    int frames = -1;
    int threads = GRAMZEL_RENDER_THREADS;
    int soakFrames = 0;  // > 0: run the random-input soak for this many frames
    uint32_t seed = 1;
    ServiceOptions services;

    static bool parse(const std::vector<std::string>& args, AppOptions& out, std::string& error);
    static std::string defaultScenesDir();
};

int runApp(const AppOptions& options);
// At start: the half-written files an earlier run left when it was killed while saving (in the
// data folders, the sticker folder and the app's album), older than a minute. Gives how many went.
int removeLeftoverTemporaries();
int runApp(int argc, char** argv);

}  // namespace gz
