#pragma once
// The platform services the engine and the components reach: one aggregate, installed once at
// start (desktop implementations by the app, test doubles by tests) and found through current().

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/AppServices.h"
#include "platform/services/CameraAndGalleryPlugin.h"
#include "platform/services/CameraFeed.h"
#include "platform/services/Files.h"
#include "platform/services/Gallery.h"
#include "platform/services/Permissions.h"
#include "platform/services/Result.h"
#include "platform/services/Share.h"
#include "platform/services/UrlOpener.h"

namespace gz {

struct ServiceOptions {
    std::string dataDir;  // persistent data directory; empty: $XDG_DATA_HOME/gramzel
    Platform platform = Platform::Desktop;
    std::string lang;         // empty: from the locale
    std::string photoPath;    // answers the first camera or gallery request
    std::string picturesDir;  // gallery root; empty: the desktop's pictures folder
    bool syntheticCameras = false;
    std::optional<std::tm> clock;  // a stopped clock (runs whose pictures are compared); none: the wall clock

    // Takes --data-dir DIR, --platform NAME, --lang CODE, --photo PATH, --pictures-dir DIR,
    // --clock YYYY-MM-DDTHH:MM[:SS] and --synthetic-cameras (also as --flag=value) out of the
    // arguments; the rest is left in `rest`.
    // GRAMZEL_DATA_DIR stands in for a missing --data-dir.
    static Result<ServiceOptions> fromCommandLine(const std::vector<std::string>& args,
                                                  std::vector<std::string>* rest = nullptr);
    // $XDG_DATA_HOME/gramzel, or ~/.local/share/gramzel.
    static std::string defaultDataDir();
};

struct Services {
    std::unique_ptr<Files> files;
    std::unique_ptr<AppServices> app;
    std::unique_ptr<Gallery> gallery;
    std::unique_ptr<CameraAndGalleryPlugin> plugin;
    std::unique_ptr<Share> share;
    std::unique_ptr<UrlOpener> urls;
    std::unique_ptr<Permissions> permissions;
    bool syntheticCameras = false;
    // Updates a synthetic camera stays without a frame after it starts (tests of late first frames).
    int syntheticSilentUpdates = 0;

    // A new feed over the machine's cameras (or the synthetic ones when set; none at all lists none).
    std::unique_ptr<CameraFeed> makeCameraFeed() const;

    static Services makeDesktop(const ServiceOptions& options);
    // Test doubles rooted in `dataDir` (gallery in dataDir/Pictures), synthetic cameras, a clock
    // frozen at 2024-01-31 23:59:59, language "en", platform desktop.
    static Services makeTest(const std::string& dataDir);

    // The installed services; with none installed, test doubles in a fresh temporary directory, so
    // nothing ever writes into the user's real folders by accident.
    static Services& current();
    static void install(Services services);
    // Drops the installed services (tests); the next current() makes new ones.
    static void reset();

    // The doubles of the installed test services; null when the desktop ones are installed.
    static ScriptedCameraAndGalleryPlugin* scriptedPlugin();
    static RecordingShare* recordingShare();
    static RecordingUrlOpener* recordingUrls();
    static ScriptedPermissions* scriptedPermissions();
};

}  // namespace gz
