/*
 * Turns command line options into a bundle of platform services and keeps the one bundle that the
 * whole process shares. Arguments are parsed into options, a desktop bundle is built from those,
 * and installing it makes it what later lookups return. A lookup with nothing installed builds and
 * keeps a bundle of test doubles instead, so installation has to come before the first lookup for
 * the desktop services to be used from the start.
 */
#include "platform/services/Services.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "platform/core/Log.h"

namespace gz {
namespace {

// A function-local static is built on first use, so this works even when called during static
// initialisation elsewhere. It starts out null, which means nothing is installed.
std::unique_ptr<Services>& installed() {
    static std::unique_ptr<Services> services;
    return services;
}

// "/data//" becomes "/data", while a lone "/" is kept because an empty string would no longer name
// the root.
std::string stripSlashes(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

}  // namespace

std::string ServiceOptions::defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The base directory spec ignores relative values.
    std::string base = xdg && *xdg == '/' ? stripSlashes(xdg) : homeDirectory() + "/.local/share";
    return base + "/gramzel";
}

Result<ServiceOptions> ServiceOptions::fromCommandLine(const std::vector<std::string>& args,
                                                       std::vector<std::string>* rest) {
    ServiceOptions o;
    bool dataDirGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg, value;
        bool inlineValue = false;
        // Only arguments starting with "--" are split, and at the first '=': "--photo=/a=b.png"
        // gives the value "/a=b.png".
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        // Advancing `i` consumes the following argument, so the loop does not examine it again as
        // an option.
        auto takeValue = [&]() -> std::optional<std::string> {
            if (inlineValue) return value;
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (name == "--synthetic-cameras" && !inlineValue) {
            o.syntheticCameras = true;
            continue;
        }
        // Stays null for --platform and --clock, which are converted below; every other name that
        // gets past this chain has a plain string to fill.
        std::string* target = nullptr;
        if (name == "--data-dir") target = &o.dataDir;
        else if (name == "--lang") target = &o.lang;
        else if (name == "--photo") target = &o.photoPath;
        else if (name == "--pictures-dir") target = &o.picturesDir;
        else if (name != "--platform" && name != "--clock") {
            // Passed on exactly as it came, with any "=value" still attached.
            if (rest) rest->push_back(arg);
            continue;
        }
        auto v = takeValue();
        // An empty value is an error too, so "--lang=" does not select the default.
        if (!v || v->empty()) return IoError{name + " needs a value"};
        if (name == "--platform") {
            if (!parsePlatform(*v, o.platform)) return IoError{"unknown platform \"" + *v + "\" (android, ios or desktop)"};
        } else if (name == "--clock") {
            std::tm t{};
            int seconds = 0;
            char tail = 0;
            // The count tells the forms apart: 5 without seconds, 6 with them. The final %c
            // catches text after the seconds, so "2024-01-31T23:59:59Z" counts 7 and is refused.
            const int got = std::sscanf(v->c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &t.tm_year, &t.tm_mon, &t.tm_mday,
                                        &t.tm_hour, &t.tm_min, &seconds, &tail);
            if ((got != 5 && got != 6) || t.tm_mon < 1 || t.tm_mon > 12 || t.tm_mday < 1 || t.tm_mday > 31 ||
                t.tm_hour > 23 || t.tm_min > 59 || seconds < 0 || seconds > 59)
                return IoError{"--clock wants YYYY-MM-DDTHH:MM[:SS], not \"" + *v + "\""};
            // std::tm counts years from 1900 and months from 0; a negative tm_isdst lets mktime
            // work out daylight saving.
            t.tm_year -= 1900;
            t.tm_mon -= 1;
            t.tm_sec = seconds;
            t.tm_isdst = -1;
            // Normalising a copy keeps the typed fields if mktime fails. It also carries day
            // overflow: 2024-02-31 passes the range check and becomes 2 March.
            std::tm normal = t;
            if (std::mktime(&normal) != -1) t = normal;  // fills in the weekday and day of the year
            o.clock = t;
        } else {
            *target = *v;
        }
        if (name == "--data-dir") dataDirGiven = true;
    }
    // Checked after the loop, so the flag wins wherever it stood. With neither given, dataDir
    // stays empty and makeDesktop falls back to the default directory.
    if (!dataDirGiven) {
        const char* env = std::getenv("GRAMZEL_DATA_DIR");
        if (env && *env) o.dataDir = env;
    }
    return o;
}

std::unique_ptr<CameraFeed> Services::makeCameraFeed() const { return std::make_unique<CameraFeed>(syntheticCameras, syntheticSilentUpdates);
}

Services Services::makeDesktop(const ServiceOptions& options) {
    Services s;
    const std::string dataDir = stripSlashes(options.dataDir.empty() ? ServiceOptions::defaultDataDir() : options.dataDir);
    s.files = std::make_unique<Files>(dataDir, dataDir + "/app");
    s.app = std::make_unique<AppServices>();
    s.app->setPlatform(options.platform);
    if (!options.lang.empty()) s.app->setLanguage(options.lang);
    if (options.clock) s.app->setFixedTime(*options.clock);
    s.gallery = std::make_unique<Gallery>(options.picturesDir.empty() ? Gallery::desktopPicturesDir() : options.picturesDir);
    s.plugin = std::make_unique<DesktopCameraAndGalleryPlugin>();
    // Queued before the bundle is handed out, so the photo is already waiting when the first
    // request comes.
    if (!options.photoPath.empty()) s.plugin->pushDroppedFile(options.photoPath);
    s.share = std::make_unique<DesktopShare>();
    s.urls = std::make_unique<DesktopUrlOpener>();
    s.permissions = std::make_unique<DesktopPermissions>();
    s.syntheticCameras = options.syntheticCameras;
    return s;
}

Services Services::makeTest(const std::string& dataDir) {
    Services s;
    const std::string root = stripSlashes(dataDir);
    s.files = std::make_unique<Files>(root, root + "/app");
    s.app = std::make_unique<AppServices>();
    s.app->setLanguage("en");
    // Filled in by hand without mktime, so the time zone has no influence; the weekday counts from
    // Sunday as 0 and the day of the year from 0.
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 59;
    t.tm_wday = 3;
    t.tm_yday = 30;
    s.app->setFixedTime(t);
    s.gallery = std::make_unique<Gallery>(root + "/Pictures");
    s.plugin = std::make_unique<ScriptedCameraAndGalleryPlugin>();
    s.share = std::make_unique<RecordingShare>();
    s.urls = std::make_unique<RecordingUrlOpener>();
    s.permissions = std::make_unique<ScriptedPermissions>();
    s.syntheticCameras = true;
    return s;
}

Services& Services::current() {
    auto& s = installed();
    if (!s) {
        const char* tmp = std::getenv("TMPDIR");
        std::string dir = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/gramzel-services-XXXXXX";
        // mkdtemp replaces the X's inside `dir` itself, so afterwards the string holds the real
        // directory name.
        if (!::mkdtemp(dir.data())) dir = "/tmp";
        s = std::make_unique<Services>(makeTest(dir));
        Log::engine("No platform services installed; using test services in " + dir);
    }
    return *s;
}

// The previous bundle is destroyed here, so references and pointers obtained through current()
// must not be kept across this call or reset().
void Services::install(Services services) { installed() = std::make_unique<Services>(std::move(services)); }

void Services::reset() { installed().reset(); }

// The cast yields null for another implementation. Going through current() means that calling this
// with nothing installed creates the test bundle first. The bundle keeps ownership of the returned
// object.
ScriptedCameraAndGalleryPlugin* Services::scriptedPlugin() {
    return dynamic_cast<ScriptedCameraAndGalleryPlugin*>(current().plugin.get());
}
RecordingShare* Services::recordingShare() { return dynamic_cast<RecordingShare*>(current().share.get()); }
RecordingUrlOpener* Services::recordingUrls() { return dynamic_cast<RecordingUrlOpener*>(current().urls.get()); }
ScriptedPermissions* Services::scriptedPermissions() {
    return dynamic_cast<ScriptedPermissions*>(current().permissions.get());
}

}  // namespace gz
