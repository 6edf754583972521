/*
 * Runs the service layer through its test doubles and, in a few cases, its desktop versions. The
 * fixture installs a fresh test set before each of its tests, which then call a service through
 * Services::current() and script it, or read what it recorded, through accessors such as
 * scriptedPlugin(). Picture requests take two steps: the call returns a permission at once, and
 * the callback runs in a later pump(). The tests outside the fixture cover locale and command-line
 * parsing, and pin the environment variables they depend on.
 */
#include "platform/services/Services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestSupport.h"
#include "platform/core/Log.h"

namespace gz {
namespace {

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
        Services::install(Services::makeTest(dir.path()));
    }
    // Services go first, while their directory still exists: dir is a member, so it is removed
    // only when the fixture is destroyed, after TearDown.
    void TearDown() override {
        Services::reset();
        Resources::destroyAll();
    }
    test::TempDir dir;
};

// A link needs an accepted scheme, in either case, with something after the colon, and no control
// characters such as a newline or tab. Each refusal logs exactly one line and each opened link
// logs none, so the log is cleared per case.
TEST_F(ServicesTest, UrlOpenerOpensOnlyWebMailAndStoreLinks) {
    struct Case {
        std::string url;
        bool opened;
    };
    const std::vector<Case> cases = {
        {"https://example.org/app", true},
        {"HTTP://example.org", true},
        {"mailto:feedback@example.org?subject=Nivolta%20-%20U%C5%BCytkownik", true},
        {"MailTo:someone@example.org", true},
        {"market://details?id=app.gramzel", true},
        {"itms-apps://itunes.example.org/app/id123", true},
        {"ITMS-APPS://itunes.example.org/app/id123", true},
        {"market:", false},
        {"itms-apps:", false},
        {"itms:foo", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},
        {"https://example.org/\nsecond-line", false},
        {"https://exa\tmple.org", false},
        {"--help", false},
        {"ftp://example.org", false},
        {"https:", false},
        {"mailto:", false},
        {"", false},
    };
    auto* urls = Services::recordingUrls();
    ASSERT_NE(urls, nullptr);
    for (const auto& c : cases) {
        Log::clear();
        EXPECT_EQ(Services::current().urls->openUrl(c.url), c.opened) << c.url;
        EXPECT_EQ(Log::lines().size(), c.opened ? 0u : 1u) << c.url;
        if (!c.opened) {
            // A newline inside a refused address must not split the log entry in two.
            EXPECT_EQ(Log::lines()[0].find('\n'), std::string::npos);
        }
    }
    std::vector<std::string> expected;
    for (const auto& c : cases)
        if (c.opened) expected.push_back(c.url);
    EXPECT_EQ(urls->opened, expected);
}

TEST_F(ServicesTest, SyntheticCamerasDrawTheDocumentedPattern) {
    auto feed = Services::current().makeCameraFeed();
    ASSERT_EQ(feed->list(), (std::vector<std::string>{"Test camera 0", "Test camera 1"}));
    EXPECT_FALSE(feed->isPlaying());
    EXPECT_FALSE(feed->picture());

    ASSERT_TRUE(feed->start("Test camera 1"));
    EXPECT_TRUE(feed->isPlaying());
    EXPECT_EQ(feed->deviceName(), "Test camera 1");
    ASSERT_EQ(feed->width(), 640);
    ASSERT_EQ(feed->height(), 480);
    for (int frame = 0; frame < 3; ++frame) {
        for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {300, 479}, {255, 256}}) {
            // Red moves with the frame number, green follows y, and blue tells the cameras apart:
            // 128 here, 0 for camera 0. The points are chosen to wrap: x = 255 gives red 255 in
            // frame 0 and 0 in frame 1, and y = 479 gives green 223.
            const Color32 expected{uint8_t((x + frame) & 255), uint8_t(y & 255), 128, 255};
            EXPECT_EQ(feed->pixel(x, y), expected) << "frame " << frame << " at " << x << ", " << y;
            ASSERT_TRUE(feed->picture());
            EXPECT_EQ(feed->picture()->getPixel32(x, y), expected) << "picture, frame " << frame;
        }
        feed->update();
    }

    // Starting another camera needs no stop() first and begins again at frame 0; a frame count
    // carried over from the loop would make red 13 instead of 10.
    ASSERT_TRUE(feed->start(feed->list()[0]));
    EXPECT_EQ(feed->pixel(10, 20), (Color32{10, 20, 0, 255}));
    feed->stop();
    EXPECT_FALSE(feed->isPlaying());
    feed->update();  // a stopped feed keeps its last frame
    EXPECT_EQ(feed->pixel(10, 20), (Color32{10, 20, 0, 255}));

    EXPECT_FALSE(feed->start("No such camera"));
    // A Ref does not keep its picture alive: it tests false once the feed has destroyed the
    // picture.
    Ref<Picture> shown = feed->picture();
    feed.reset();
    EXPECT_FALSE(shown) << "the feed's picture outlived the feed";
}

TEST_F(ServicesTest, PluginDeliversResultsOnlyWhenPumped) {
    auto* plugin = Services::scriptedPlugin();
    ASSERT_NE(plugin, nullptr);
    // Each request takes the next scripted answer; nullopt stands for a request that ended without
    // a picture, and its callback still runs.
    plugin->answers = {std::string("/photos/a.jpg"), std::nullopt};
    std::vector<std::optional<std::string>> got;
    auto record = [&](std::optional<std::string> p) { got.push_back(std::move(p)); };

    EXPECT_EQ(plugin->takePicture(1024, record), Permission::Granted);
    EXPECT_EQ(plugin->getImageFromGallery("Select a PNG image", "image/png", record), Permission::Granted);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(plugin->pump(), 2u);
    EXPECT_EQ(got, (std::vector<std::optional<std::string>>{std::string("/photos/a.jpg"), std::nullopt}));
    ASSERT_EQ(plugin->calls.size(), 2u);
    EXPECT_TRUE(plugin->calls[0].camera);
    EXPECT_EQ(plugin->calls[0].maxSize, 1024);
    EXPECT_EQ(plugin->calls[1].title, "Select a PNG image");
    EXPECT_EQ(plugin->calls[1].mimeType, "image/png");

    // Unscripted requests wait; a dropped file answers the oldest, the script the next.
    got.clear();
    // The script is used up, so both requests stay pending. The dropped file goes to the gallery
    // request, which is older, and the first answerNext() to the camera request.
    plugin->getImageFromGallery("t", "image/png", record);
    plugin->takePicture(512, record);
    plugin->pushDroppedFile("/drop/first.png");
    plugin->answerNext(std::string("/scripted.png"));
    plugin->answerNext(std::string("/late.png"));  // nothing pending: kept for the next request
    EXPECT_EQ(plugin->pump(), 2u);
    EXPECT_EQ(got, (std::vector<std::optional<std::string>>{std::string("/drop/first.png"), std::string("/scripted.png")}));

    // A file dropped with nothing pending answers the next request, without asking the script.
    got.clear();
    // Removes "/late.png", kept from above, so that only the dropped file can answer.
    plugin->answers.clear();
    plugin->pushDroppedFile("/drop/next.png");
    // An unchanged call count shows that the dropped file was used before the scripted plugin was
    // asked.
    const size_t callsBefore = plugin->calls.size();
    plugin->getImageFromGallery("t", "image/png", record);
    EXPECT_EQ(plugin->calls.size(), callsBefore);
    plugin->pump();
    EXPECT_EQ(got, (std::vector<std::optional<std::string>>{std::string("/drop/next.png")}));

    // Denied: returned at once, never answered.
    got.clear();
    plugin->cameraPermission = Permission::Denied;
    EXPECT_EQ(plugin->takePicture(1024, record), Permission::Denied);
    plugin->pump();
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(plugin->pendingCount(), 0u);
}

// A request made inside a callback is answered by the next pump, even when its answer is already
// scripted. If the running pump picked it up too, the first check would find both paths, and a
// callback that kept asking could hold pump() forever.
TEST_F(ServicesTest, CallbackMayStartTheNextRequest) {
    auto* plugin = Services::scriptedPlugin();
    plugin->answers = {std::string("/one.png"), std::string("/two.png")};
    std::vector<std::string> got;
    plugin->getImageFromGallery("t", "image/png", [&](std::optional<std::string> p) {
        got.push_back(*p);
        plugin->getImageFromGallery("t", "image/png", [&](std::optional<std::string> q) { got.push_back(*q); });
    });
    plugin->pump();
    EXPECT_EQ(got, (std::vector<std::string>{"/one.png"}));
    plugin->pump();
    EXPECT_EQ(got, (std::vector<std::string>{"/one.png", "/two.png"}));
}

TEST_F(ServicesTest, DesktopGalleryWithoutAChooserDeliversNoneAndLogs) {
    test::TempDir emptyPath;
    // With an empty directory as the whole PATH, no chooser program can be found, whatever the
    // machine has installed.
    test::ScopedEnv path("PATH", emptyPath.path());
    DesktopCameraAndGalleryPlugin plugin;
    int calls = 0;
    // Starts with a value so that a delivered nullopt differs from a callback that never ran.
    std::optional<std::string> result = "unset";
    plugin.getImageFromGallery("Select a PNG image", "image/png", [&](std::optional<std::string> p) {
        ++calls;
        result = std::move(p);
    });
    // The answer need not be ready at the first pump, so this polls for up to 200 x 10 ms, about
    // two seconds.
    for (int i = 0; i < 200 && calls == 0; ++i) {
        plugin.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, std::nullopt);
    EXPECT_TRUE(Log::contains("No file chooser found"));
}

// A photo given in the options answers the gallery request directly, so no chooser is needed. The
// desktop also reports the camera permission as held without a request, unlike the scripted
// permissions in the next test.
TEST_F(ServicesTest, DesktopPluginAnswersFromTheCommandLinePhoto) {
    ServiceOptions options;
    options.dataDir = dir.path();
    options.picturesDir = dir.path() + "/Pictures";
    options.photoPath = "/home/user/photo.jpg";
    Services desktop = Services::makeDesktop(options);
    std::optional<std::string> got;
    desktop.plugin->getImageFromGallery("Select a PNG image", "image/png", [&](auto p) { got = p; });
    desktop.plugin->pump();
    EXPECT_EQ(got, std::string("/home/user/photo.jpg"));
    EXPECT_EQ(desktop.files->persistentDataPath(), dir.path());
    EXPECT_EQ(desktop.files->appDataPath(), dir.path() + "/app");
    EXPECT_TRUE(desktop.permissions->hasPermission("android.permission.CAMERA"));
}

TEST_F(ServicesTest, TestDoublesAreScriptable) {
    auto& s = Services::current();
    EXPECT_EQ(s.app->platform(), Platform::Desktop);
    EXPECT_EQ(s.app->systemLanguage(), "en");
    // tm_year counts from 1900, so the test clock stands in 2024.
    EXPECT_EQ(s.app->localTime().tm_year, 124);
    EXPECT_EQ(s.app->targetFrameRate(), 60);
    EXPECT_FALSE(s.app->quitRequested());
    s.app->quit();
    EXPECT_TRUE(s.app->quitRequested());

    auto* permissions = Services::scriptedPermissions();
    ASSERT_NE(permissions, nullptr);
    EXPECT_FALSE(s.permissions->hasPermission("android.permission.CAMERA"));
    permissions->grantOnRequest = true;
    s.permissions->requestPermission("android.permission.CAMERA");
    EXPECT_TRUE(s.permissions->hasPermission("android.permission.CAMERA"));
    EXPECT_EQ(permissions->requests, (std::vector<std::string>{"android.permission.CAMERA"}));

    s.share->shareFile(s.files->persistentDataPath() + "/share.png", "look");
    ASSERT_EQ(Services::recordingShare()->calls.size(), 1u);
    EXPECT_EQ(Services::recordingShare()->calls[0].text, "look");
}

// The language is the part before "_", "." or "@"; "C" and "POSIX" name none and give an empty
// string.
TEST(AppServices, LanguageComesFromTheLocale) {
    struct Case {
        const char* locale;
        const char* language;
    } cases[] = {{"pl_PL.UTF-8", "pl"}, {"en_US", "en"}, {"de", "de"},    {"sr_RS@latin", "sr"},
                 {"C", ""},             {"POSIX", ""},   {"C.UTF-8", ""}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(AppServices::languageFromLocale(c.locale), c.language) << c.locale;

    // LC_ALL is read before LC_MESSAGES, and that before LANG. A value that yields no language is
    // passed over rather than ending the search: an LC_ALL of "C" still lets LANG "pl_PL.UTF-8"
    // give "pl".
    struct EnvCase {
        std::optional<std::string> lcAll, lcMessages, lang;
        const char* language;
    } envCases[] = {
        {std::nullopt, std::nullopt, "pl_PL.UTF-8", "pl"},
        {"en_GB.UTF-8", std::nullopt, "pl_PL.UTF-8", "en"},
        {"", "pl_PL", "en_US", "pl"},
        {"C", std::nullopt, "pl_PL.UTF-8", "pl"},
        {std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : envCases) {
        // All three are set or unset in every case, so the locale of the machine running the test
        // cannot leak in.
        test::ScopedEnv a("LC_ALL", c.lcAll), m("LC_MESSAGES", c.lcMessages), l("LANG", c.lang);
        EXPECT_EQ(AppServices::languageFromEnvironment(), c.language);
    }
    // The environment now yields an empty string, which systemLanguage() turns into "en".
    test::ScopedEnv a("LC_ALL", std::nullopt), m("LC_MESSAGES", std::nullopt), l("LANG", std::nullopt);
    EXPECT_EQ(AppServices().systemLanguage(), "en");
}

TEST(ServiceOptions, ReadsTheCommandLineAndTheEnvironment) {
    test::ScopedEnv env("GRAMZEL_DATA_DIR", "/env/data");
    std::vector<std::string> rest;
    // Values may follow as a separate argument or after "=". Arguments the parser does not know go
    // to rest in their order, values included, for another parser to read.
    auto o = ServiceOptions::fromCommandLine(
        {"--size", "540x960", "--platform", "Android", "--lang=pl", "--photo", "/p.jpg", "--synthetic-cameras"}, &rest);
    ASSERT_TRUE(o) << o.reason();
    EXPECT_EQ(o->platform, Platform::Android);
    EXPECT_EQ(o->lang, "pl");
    EXPECT_EQ(o->photoPath, "/p.jpg");
    EXPECT_TRUE(o->syntheticCameras);
    EXPECT_EQ(o->dataDir, "/env/data");
    EXPECT_EQ(rest, (std::vector<std::string>{"--size", "540x960"}));

    // The argument wins over GRAMZEL_DATA_DIR, which is still set here.
    auto given = ServiceOptions::fromCommandLine({"--data-dir", "/arg/data"});
    ASSERT_TRUE(given);
    EXPECT_EQ(given->dataDir, "/arg/data");

    EXPECT_FALSE(ServiceOptions::fromCommandLine({"--platform", "windows"}));
    EXPECT_FALSE(ServiceOptions::fromCommandLine({"--data-dir"}));

    // A stopped clock: the pictures two runs save carry the same date and time.
    auto clocked = ServiceOptions::fromCommandLine({"--clock", "2026-03-14T10:30"});
    ASSERT_TRUE(clocked && clocked->clock) << clocked.reason();
    // Fields follow the tm conventions: 2026 - 1900 = 126, and March is month 2 counting from 0.
    // The weekday is not in the argument, so the parser has to work it out.
    EXPECT_EQ(clocked->clock->tm_year, 126);
    EXPECT_EQ(clocked->clock->tm_mon, 2);
    EXPECT_EQ(clocked->clock->tm_mday, 14);
    EXPECT_EQ(clocked->clock->tm_hour, 10);
    EXPECT_EQ(clocked->clock->tm_min, 30);
    EXPECT_EQ(clocked->clock->tm_wday, 6) << "a Saturday";
    EXPECT_EQ(Services::makeDesktop(*clocked).app->localTime().tm_min, 30);
    for (const char* bad : {"2026-13-01T10:30", "2026-03-14", "10:30", "2026-03-14T10:30:00Z"})
        EXPECT_FALSE(ServiceOptions::fromCommandLine({"--clock", bad})) << bad;
}

// XDG_DATA_HOME wins over HOME when set, and its trailing slash must not double the separator.
// Without it the path falls back to .local/share under HOME.
TEST(ServiceOptions, DefaultDataDirFollowsXdg) {
    test::ScopedEnv home("HOME", "/home/someone");
    {
        test::ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data/");
        EXPECT_EQ(ServiceOptions::defaultDataDir(), "/xdg/data/gramzel");
    }
    test::ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(ServiceOptions::defaultDataDir(), "/home/someone/.local/share/gramzel");
}

}  // namespace
}  // namespace gz
