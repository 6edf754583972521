/*
 * Turns a command line into one run of the app. The arguments go to the batch or cut-out command,
 * or become options that drive a single pass: services, engine, app objects, first scene, then the
 * window or the headless loop. The order carries weight: types are registered before scenes are
 * read, services are installed before code asks for the current ones, and the app objects go last,
 * after quitting and the final save. Usage errors and a missing scene end with 2, while a failed
 * lint, soak, script or output file ends with 1.
 */
#include "app/App.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "app/Batch.h"
#include "app/CutoutCommand.h"
#include "app/Registration.h"
#include "app/Soak.h"
#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/io/Assets.h"
#include "platform/io/SceneLoader.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneManager.h"
#include "export/CatchImageFromScreenAndShare.h"
#include "platform/services/Files.h"
#include "platform/services/Gallery.h"
#include "platform/services/Services.h"
#include "workspace/LoadStickersToMenu.h"
#include "platform/shell/DesktopShell.h"
#include "toolkit/VelKeyboardFocus.h"
#include "platform/shell/HeadlessShell.h"
#include "store/Manager.h"

#ifndef GRAMZEL_SOURCE_DIR
// Without a path from the build the default scene folder becomes "/scenes", so such a program
// normally needs GRAMZEL_SCENES or --scenes.
#define GRAMZEL_SOURCE_DIR ""
#endif

namespace gz {

namespace {

// Covers more than AppOptions::parse handles: options such as --data-dir and --clock have no
// branch there and are left to ServiceOptions::fromCommandLine, which sees the arguments first.
constexpr const char* kHelp = R"(Gramzel: turns a photo into a mock ultrasound picture.

Usage: gramzel [options]
       gramzel render PHOTO... -o OUT.png [options]   (see gramzel render --help)
       gramzel cutout PHOTO -o OUT.png [--rect X,Y,W,H]   (see gramzel cutout --help)

  --scene NAME          start at this scene (default: the start screen)
  --size WxH            screen size in pixels (default 540x960)
  --headless            run without a window (frames stepped at 1/60 s)
  --script FILE         headless: run an input script, one command a line, screen pixels
                        from the bottom-left:
                          tap X Y, tapw X Y (world units), tap-node PATH,
                          drag X1 Y1 X2 Y2 FRAMES, pinch CX CY D0 D1 FRAMES,
                          touch ID began|moved|stationary|ended|cancelled X Y
                            (finger ID 0, 1, ...; touch lines go into the next frame run),
                          wheel NOTCHES X Y (a pinch step; positive zooms in),
                          key NAME, type TEXT (\n types a line feed), wait FRAMES,
                          screenshot PATH, expect-scene NAME, expect-log TEXT;
                        key names: left right up down back escape enter backspace
                          delete tab home end space [ ] shift ctrl d plus minus,
                          held together joined by +: shift+tab, ctrl+d; undo redo
  --frames N            headless: frames to run when no script is given (default 3);
                        window: close after N frames
  --screenshot PATH     write the last rendered frame as PNG (headless)
  --frame-times PATH    headless: write how long each frame took, in ms, one a line
  --data-dir DIR        persistent data directory (also GRAMZEL_DATA_DIR;
                        default $XDG_DATA_HOME/gramzel)
  --pictures-dir DIR    where gallery albums are saved (default: the pictures folder)
  --photo PATH          answers the first camera or gallery request with this file;
                        later requests go to the camera or the file chooser
  --platform NAME       android, ios or desktop (previews of phone behaviour)
  --lang CODE           system language, e.g. pl or en (default: from the locale)
  --synthetic-cameras   use the two test cameras instead of the machine's
  --clock YYYY-MM-DDTHH:MM  a stopped clock for the pictures' date (runs whose pictures are compared)
  --threads N           render worker threads (default 2)
  --scenes DIR          scene folder (default: the scenes folder of the source tree)
  --soak FRAMES         headless: random taps, drags, pinches, keys and text for FRAMES
                        frames; fails on a hang (a frame over 2 s) or an engine error line
  --seed N              the soak's random seed (default 1); a failing soak prints it
  --lint-scenes         check every scene and prefab file, print each error, exit 1 on any
  --help                this text
)";

// Splits at the first x, so "540x960" gives 540 and 960, while "540x8" fails the lower bound of
// 16. On false, w and h may already be overwritten, so the caller must give up on them, as parse
// does.
bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    // stoi throws both for text without digits and for a number too large for an int; either way
    // the size counts as malformed.
    try {
        w = std::stoi(s.substr(0, x));
        h = std::stoi(s.substr(x + 1));
    } catch (...) {
        return false;
    }
    return w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}

// The whole text has to be the number: for "12a" stoi stops after 2 of 3 characters, so it is
// refused. Empty or overflowing text throws and is refused too.
bool parseInt(const std::string& s, int& out) {
    try {
        size_t used = 0;
        out = std::stoi(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

}  // namespace

// An empty GRAMZEL_SCENES counts as unset. runApp asks for this folder only when --scenes was not
// given, so the option wins over the variable, and the variable over the source tree. The batch
// render takes its date prefab from here as well.
std::string AppOptions::defaultScenesDir() {
    if (const char* env = std::getenv("GRAMZEL_SCENES"); env && *env) return env;
    return std::string(GRAMZEL_SOURCE_DIR) + "/scenes";
}

// Stops at the first error, leaving the options read so far in `o`, so they are only usable when
// it returns true. Of an option repeated here the last value counts. --help merely sets its flag
// and the loop goes on, so a bad option after it is still an error.
bool AppOptions::parse(const std::vector<std::string>& args, AppOptions& o, std::string& error) {
    std::vector<std::string> rest;
    auto services = ServiceOptions::fromCommandLine(args, &rest);
    if (!services) {
        error = services.reason();
        return false;
    }
    o.services = services.value();
    for (size_t i = 0; i < rest.size(); ++i) {
        const std::string& a = rest[i];
        // Moves `i` onto the value it takes, so the loop's own step passes it: with "--seed 7" the
        // next round starts after the 7.
        auto value = [&](std::string& out) {
            if (i + 1 >= rest.size()) {
                error = a + " needs a value";
                return false;
            }
            out = rest[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--lint-scenes") o.lintScenes = true;
        else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
            // Scripts, frame times and the soak are handled only in the headless branch of runApp,
            // so each of these options switches it on without --headless.
            o.headless = true;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--frame-times") {
            if (!value(o.frameTimes)) return false;
            o.headless = true;
        } else if (a == "--scenes") {
            if (!value(o.scenesDir)) return false;
        } else if (a == "--size") {
            if (!value(v)) return false;
            if (!parseSize(v, o.width, o.height)) {
                error = "--size wants WxH, e.g. 540x960";
                return false;
            }
        } else if (a == "--frames") {
            if (!value(v)) return false;
            // Negative counts are refused because -1 is the default and means that no count was
            // given.
            if (!parseInt(v, o.frames) || o.frames < 0) {
                error = "--frames wants a number of frames";
                return false;
            }
        } else if (a == "--soak") {
            if (!value(v)) return false;
            if (!parseInt(v, o.soakFrames) || o.soakFrames < 1) {
                error = "--soak wants a number of frames";
                return false;
            }
            o.headless = true;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            int seed = 0;
            // The sign is tested before the cast to unsigned, which would turn -1 into 4294967295.
            // Going through an int also limits seeds to 2147483647.
            if (!parseInt(v, seed) || seed < 0) {
                error = "--seed wants a number from 0 up";
                return false;
            }
            o.seed = static_cast<uint32_t>(seed);
        } else if (a == "--threads") {
            if (!value(v)) return false;
            if (!parseInt(v, o.threads) || o.threads < 0 || o.threads > 64) {
                error = "--threads wants a number from 0 to 64";
                return false;
            }
        } else {
            // Plain words end up here too: "render" and "cutout" are commands only as the very
            // first argument, where runApp picks them out before parsing.
            error = "unknown option " + a + " (see --help)";
            return false;
        }
    }
    return true;
}

// Reads its folders from the current services, so it may only run once they are installed. runApp
// calls it before the engine and the app objects are made.
int removeLeftoverTemporaries() {
    const Services& services = Services::current();
    int removed = 0;
    for (const std::string& dir : {services.files->persistentDataPath(), services.files->appDataPath(),
                                   LoadStickersToMenu::folderPath()})
        removed += removeStaleTemporaries(dir);
    // The album is the user's folder: only what the save writes there, pictures.
    for (const char* album : {CatchImageFromScreenAndShare::kAlbum, CatchImageFromScreenAndShare::kStickerAlbum})
        removed += removeStaleTemporaries(services.gallery->albumPath(album), ".png");
    if (removed > 0) Log::line("Removed " + std::to_string(removed) + " half-written file(s) left by an earlier run");
    return removed;
}

// Help and lint return early, before the data folder, the log file, the services and the engine
// are set up. From the services on, the steps build on one another and should keep their order.
int runApp(const AppOptions& options) {
    if (options.help) {
        std::cout << kHelp;
        return 0;
    }
    registerAllTypes();
    std::string scenesDir = options.scenesDir.empty() ? AppOptions::defaultScenesDir() : options.scenesDir;
    if (options.lintScenes) {
        Log::setQuiet(true);
        createAppObjects();  // scene files reach them as "asset:Name"
        int errors = lintScenes(scenesDir);
        destroyAppObjects();
        // The count is folded into 0 or 1 because a process's exit status usually keeps only eight
        // bits: 256 errors would otherwise read as success.
        return errors == 0 ? 0 : 1;
    }

    ServiceOptions so = options.services;
    if (so.dataDir.empty()) so.dataDir = ServiceOptions::defaultDataDir();
    std::error_code ec;
    // The folder has to exist before the log file inside it is opened. With the error code passed
    // in, a folder that cannot be made does not end the run with an exception here.
    std::filesystem::create_directories(so.dataDir, ec);
    Log::setFile(so.dataDir + "/gramzel.log");
    // A soak presses every button at random: the test doubles keep it from opening dialogs, the
    // camera, links or the share path on the machine it runs on.
    Services::install(options.soakFrames > 0 ? Services::makeTest(so.dataDir) : Services::makeDesktop(so));
    removeLeftoverTemporaries();

    EngineOptions eo;
    eo.screenWidth = options.width;
    eo.screenHeight = options.height;
    eo.sceneDirs = {scenesDir};
    eo.maxViewAspect = kPhoneViewAspect;
    // On the heap: a host whose frames go on after run() returns (the browser's) keeps them.
    auto enginePtr = std::make_unique<Engine>(eo);
    auto rendererPtr = std::make_unique<Renderer>(options.threads);
    // The references stay valid after the release() calls at the end of the window branch, since
    // releasing gives up ownership without destroying anything.
    Engine& engine = *enginePtr;
    Renderer& renderer = *rendererPtr;
#if defined(__EMSCRIPTEN__)
    // The page's test reads which program ran and how many render workers it got.
    EM_ASM({ Module.gzRenderWorkers = $0; }, renderer.compositor().threads() - 1);
#endif
    engine.renderStage = &renderer;
    engine.betweenFrames.push_back([] { Services::current().plugin->pump(); });
    // Comes before the first scene is requested, as scene files can refer to these objects by
    // name, and before the lookup of the Manager just below.
    createAppObjects();
    VelKeyboardFocus::install(engine);
    // The project lives on disk: read back whatever scene the app starts at, written as it changes.
    Manager* manager = dynamic_cast<Manager*>(AppObjects::find("Manager"));
    // The cast gives null when there is no such object or it is of another type; loading, polling
    // and the last save of the project are then all left out.
    if (manager) {
        manager->project.enabled = true;
        manager->project.load(*manager);
        // Holds a bare pointer, so the Manager must outlive the last frame. It does:
        // destroyAppObjects runs after the loops, and is skipped when the host's frames go on.
        engine.betweenFrames.push_back([manager] { manager->project.poll(*manager); });
    }

    std::string first = options.scene;
    // Only an unnamed scene falls back, first to the start screen and then to the demo. A name
    // given with --scene is taken literally, and if it does not exist the run ends with 2.
    if (first.empty()) first = engine.scenes().exists(kStartScene) ? kStartScene : kDemoScene;
    if (!engine.scenes().exists(first)) {
        std::cerr << "gramzel: no scene \"" << first << "\" in " << scenesDir << "\n";
        destroyAppObjects();
        return 2;
    }
    engine.scenes().requestLoad(first);

    int code = 0;
    // With --headless the display is not asked about at all. The notice below therefore appears
    // only when the lack of a display, not the user, made the choice.
    bool headless = options.headless || !DesktopShell::hostHasDisplay();
    if (!options.headless && headless) std::cerr << "gramzel: no display; running headless\n";
    std::string videoError;
    if (!headless && !DesktopShell::displayAvailable(&videoError)) {
        // A display that is there but refuses a window is a fault to report, not a reason to run
        // a few invisible frames and exit as if all went well.
        std::cerr << "gramzel: cannot open a window: " << videoError << "\n";
        if (!engine.quitRequested()) engine.quit();
        engine.renderStage = nullptr;
        destroyAppObjects();
        return 1;
    }
    if (headless) {
        // Scripts count frames: a photo is in place at the frame its path arrives, as before.
        Services::current().plugin->awaitLoads = true;
        HeadlessShell shell(engine);
        std::vector<double> times;
        if (!options.frameTimes.empty()) shell.frameTimes = &times;
        // The first that applies wins: soak, then script, then a plain count of frames. With both
        // --soak 500 and --script the script is not run.
        if (options.soakFrames > 0) {
            Log::setQuiet(true);  // the log file in the data directory keeps every line
            shell.step();
            SoakResult soak = runSoak(shell, SoakOptions{options.soakFrames, options.seed});
            if (soak.failed) {
                std::cerr << "soak: " << soak.reason << "\nsoak: replay with --scene " << first << " --soak "
                          << options.soakFrames << " --seed " << options.seed << "\n";
                code = 1;
            } else {
                std::cout << "soak: " << soak.framesRun << " frames on " << first << ", seed " << options.seed
                          << ", no faults\n";
            }
        } else if (!options.script.empty()) {
            std::vector<std::string> errors;
            // This step comes on top of the frames the script asks for, so its first command does
            // not meet a freshly made engine.
            shell.step();
            if (!shell.runScript(options.script, errors)) {
                for (auto& e : errors) std::cerr << e << "\n";
                code = 1;
            }
        } else {
            // Without --frames the value is -1 and 3 is used; 0 is raised to 1, so at least one
            // frame is asked for before a screenshot; 5 stays 5.
            shell.step(options.frames < 0 ? 3 : std::max(1, options.frames));
        }
        // Taken after whichever loop ran, even a failed one. A failure here sets 1, and a success
        // leaves an earlier failure standing.
        if (!options.screenshot.empty() && !shell.screenshot(options.screenshot)) code = 1;
        if (!options.frameTimes.empty()) {
            std::ofstream out(options.frameTimes);
            for (double ms : times) out << ms << "\n";
            // One test after the loop is enough to notice a file that could not be opened, since a
            // stream that has failed stays failed.
            if (!out) {
                std::cerr << "gramzel: cannot write " << options.frameTimes << "\n";
                code = 1;
            }
        }
    } else {
        DesktopOptions d;
        d.width = options.width;
        d.height = options.height;
        // Handed on unchanged: without --frames the window gets -1, not the 3 frames of the
        // headless loop.
        d.frames = options.frames;
        auto shell = std::make_unique<DesktopShell>(engine, renderer, d);
        std::string error;
        // Opening can still fail although the display check passed; the shutdown below then runs
        // as it does after a normal close.
        if (!shell->open(&error)) {
            std::cerr << "gramzel: cannot open a window: " << error << "\n";
            code = 1;
        } else {
            code = shell->run();
            if (shell->framesGoOn()) {
                // The app lives on in the host's frames, as long as the page does.
                shell.release();
                // Engine and renderer are released along with the shell, which was built on both.
                // Returning here also skips the quit, the last save and destroyAppObjects, because
                // later frames still use those objects.
                enginePtr.release();
                rendererPtr.release();
                return code;
            }
        }
    }
    // Skipped when the app has asked to quit itself, so quitting is not started twice. It has to
    // precede destroyAppObjects, as changes may be written at quitting and that needs the Manager
    // alive.
    if (!engine.quitRequested()) engine.quit();
    // A scene without the store's facade did not write the last changes at quitting.
    if (manager) manager->project.saveNow(*manager, true);
    // The renderer is declared after the engine and so destroyed before it; the engine's pointer
    // is cleared while both still exist.
    engine.renderStage = nullptr;
    destroyAppObjects();
    return code;
}

// Needs argc of at least 1, since the first entry is skipped as the program's name. The two
// commands get the arguments after their own name and do their own setup: "render a.jpg -o b.png"
// passes on the last three.
int runApp(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "render") return runBatch({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "cutout") return runCutoutCommand({args.begin() + 1, args.end()});
    AppOptions options;
    std::string error;
    if (!AppOptions::parse(args, options, error)) {
        std::cerr << "gramzel: " << error << "\n";
        return 2;
    }
    return runApp(options);
}

}  // namespace gz
