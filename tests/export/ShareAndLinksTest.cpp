// Sharing a picture with a text, the feedback mail link and the web links.
#include <filesystem>
#include <fstream>

#include "export/ButtonOpenUrl.h"
#include "export/ExportFixture.h"
#include "export/SendMail.h"
#include "export/ShareText.h"
#include "platform/input/BoxCollider.h"
#include "export/Toast.h"
#include "platform/services/Settings.h"
#include "platform/services/TestSupport.h"

namespace gz::test {
namespace {

// Drives the components that hand something to the system, a shared picture or address, a mail
// link or a web link, and checks what reached the recording services in place of a real share
// sheet or browser. The recorders and the log gather entries across calls, so loops clear them
// before acting again. Sharing runs over several frames: share() writes the picture at once, and a
// later step() passes it on, so a test has to step before it looks at the calls. The last test
// goes through the main menu's own buttons with both services made to fail.
class ShareTextTest : public ExportFixture {
protected:
    void SetUp() override {
        ExportFixture::SetUp();
        sharer = makeNode("Share")->add<ShareText>();
        sharer->sendImage = halves(4, 2, {10, 20, 30, 255}, {40, 50, 60, 255});
        sharer->androidText = "Try Gramzel!";
        step();
    }
    std::string sharePath() const { return (dataDir / "share.png").string(); }
    ShareText* sharer = nullptr;
};

TEST_F(ShareTextTest, WritesTheFileThenSharesItWithTheText) {
    for (const char* text : {"Try Gramzel!", ""}) {
        SCOPED_TRACE(text);
        // Recorded calls pile up, so without this the second round would find two. The empty text
        // in that round checks that a picture is still shared when there is nothing to say.
        Services::recordingShare()->calls.clear();
        sharer->androidText = text;
        sharer->share();
        // This is checked before any step(): the file is already in place when share() returns,
        // and only the hand-over waits for a frame.
        EXPECT_TRUE(Log::contains("exist: " + sharePath()));
        step();
        auto& calls = Services::recordingShare()->calls;
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].path, sharePath());
        EXPECT_EQ(calls[0].text, text);
    }
}

TEST_F(ShareTextTest, WithAnAddressAPlatformThatSharesAddressesGetsItInsteadOfThePicture) {
    sharer->url = "https://gramzel.app";
    for (bool sharesLinks : {true, false}) {
        SCOPED_TRACE(sharesLinks ? "shares addresses" : "shares files only");
        RecordingShare& share = *Services::recordingShare();
        share.calls.clear(), share.links.clear();
        share.sharesLinks = sharesLinks;
        // The file is removed before each round, so its absence after sharing an address shows
        // that no picture was written in that round.
        std::filesystem::remove(sharePath());
        sharer->share();
        step();
        if (sharesLinks) {
            ASSERT_EQ(share.links.size(), 1u);
            // For a shared address the recorder's path field holds the address itself.
            EXPECT_EQ(share.links[0].path, "https://gramzel.app");
            EXPECT_EQ(share.links[0].text, "Try Gramzel!");
            EXPECT_TRUE(share.calls.empty()) << "no picture along";
            EXPECT_FALSE(std::filesystem::exists(sharePath()));
        } else {
            EXPECT_TRUE(share.links.empty());
            ASSERT_EQ(share.calls.size(), 1u);
            EXPECT_EQ(share.calls[0].path, sharePath());
        }
    }
    Services::recordingShare()->sharesLinks = false;
}

TEST_F(ShareTextTest, SharingTwiceOverwritesTheSameFile) {
    sharer->share();
    step();
    sharer->sendImage = halves(4, 2, {200, 0, 0, 255}, {200, 0, 0, 255});
    sharer->share();
    step();
    Ref<Picture> png = decode(sharePath());
    ASSERT_TRUE(png);
    // The first picture had (10, 20, 30) at this pixel, so red shows that the second share
    // replaced the contents and didn't reuse the old file.
    EXPECT_EQ(png->getPixel32(0, 0), Color32(200, 0, 0));
    auto files = Services::current().files->list(dataDir.string());
    ASSERT_TRUE(files);
    EXPECT_EQ(std::count(files->begin(), files->end(), sharePath()), 1);
}

TEST_F(ShareTextTest, GivesUpAfterTenSecondsWhenTheFileNeverAppears) {
    sharer->share();
    // The file exists once share() has returned, so it is taken away before the first step; from
    // then on the check can't succeed and has to run into its time limit.
    std::filesystem::remove(sharePath());
    // At 60 steps a second this reaches 9 s, just inside the limit of ten; the 120 steps further
    // down bring it to 11 s, just past it.
    step(60 * 9);
    EXPECT_FALSE(Log::contains("Gave up")) << "still checking at 9 s";
    step(60 * 2);
    EXPECT_TRUE(Log::contains("Gave up sharing " + sharePath()));
    EXPECT_TRUE(Services::recordingShare()->calls.empty());
    EXPECT_EQ(engine->routines().count(), 0u) << "the check routine has ended";
}

TEST_F(ShareTextTest, WithoutAPictureNothingStaleIsShared) {
    // This first share leaves a valid share.png on disk. It is what a later share without a
    // picture could pick up by mistake if it only looked for the file.
    sharer->share();
    step();
    Services::recordingShare()->calls.clear();
    sharer->sendImage = nullptr;
    sharer->share();
    step(5);
    EXPECT_TRUE(Services::recordingShare()->calls.empty()) << "the earlier share.png is not handed on again";
    EXPECT_TRUE(Log::contains("Couldn't write " + sharePath()));
}

class SendMailTest : public ExportFixture {
protected:
    void SetUp() override {
        ExportFixture::SetUp();
        // Settings are looked up under the test's own data directory, so a settings file belonging
        // to whoever runs the tests has no effect. The member keeps the override in place while
        // the test runs.
        config = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", dataDir.string() + "/config");
        mail = makeNode("Mail")->add<SendMail>();
    }
    void writeSettings(const std::string& text) {
        std::filesystem::create_directories(dataDir / "config" / "gramzel");
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the caller goes on. Opening it also empties the file, so settings from an
        // earlier case don't linger.
        std::ofstream(dataDir / "config" / "gramzel" / "settings.conf") << text;
    }
    std::unique_ptr<ScopedEnv> config;
    SendMail* mail = nullptr;
};

TEST_F(SendMailTest, SubjectAndBodyFollowLanguageAndPlatformAndAreEscaped) {
    struct Case {
        const char* lang;
        Platform platform;
        const char* link;
    };
    // German stands for a language without texts of its own and gets the English ones. Desktop
    // adds no platform word to the subject. Letters outside ASCII are escaped byte by byte from
    // UTF-8, so the Polish z with a dot becomes %C5%BC.
    const Case cases[] = {
        {"pl", Platform::Android,
         "mailto:feedback@gramzel.app?subject=Nivolta%20-%20U%C5%BCytkownik%20Androida"
         "&body=Napisz%20co%C5%9B%20do%20nas."},
        {"pl", Platform::IOS, "mailto:feedback@gramzel.app?subject=Nivolta%20-%20U%C5%BCytkownik%20IOS"
                              "&body=Napisz%20co%C5%9B%20do%20nas."},
        {"pl", Platform::Desktop, "mailto:feedback@gramzel.app?subject=Nivolta%20-%20U%C5%BCytkownik"
                                  "&body=Napisz%20co%C5%9B%20do%20nas."},
        {"en", Platform::IOS, "mailto:feedback@gramzel.app?subject=Nivolta%20-%20IOS%20User"
                              "&body=Write%20something%20to%20us."},
        {"de", Platform::Android, "mailto:feedback@gramzel.app?subject=Nivolta%20-%20Android%20User"
                                  "&body=Write%20something%20to%20us."},
        {"en", Platform::Desktop, "mailto:feedback@gramzel.app?subject=Nivolta%20-%20User"
                                  "&body=Write%20something%20to%20us."},
    };
    auto* urls = Services::recordingUrls();
    for (const Case& c : cases) {
        Services::current().app->setLanguage(c.lang);
        // The component was made once in SetUp, so it has to read the language and platform at
        // each send and not keep them from its start.
        Services::current().app->setPlatform(c.platform);
        urls->opened.clear();
        mail->sendEmail();
        ASSERT_EQ(urls->opened.size(), 1u) << c.lang;
        EXPECT_EQ(urls->opened[0], c.link);
    }
}

TEST_F(SendMailTest, TextThatWouldEndAFieldIsEscapedToo) {
    // A bare & would start a new field and a bare # would cut the link short, so they become %26
    // and %23. The percent sign itself becomes %25, or the reader would take it for the start of
    // an escape.
    EXPECT_EQ(SendMail::mailLink("a@b.c", "Q&A=1 #2?", "50% off\n"),
              "mailto:a@b.c?subject=Q%26A%3D1%20%232%3F&body=50%25%20off%0A");
}

TEST_F(SendMailTest, TheAddressComesFromTheSettingsFileWhenItIsPlain) {
    struct Case {
        const char* file;
        const char* address;
        const char* logged;
    };
    // An address followed by ?cc= is refused because it would add a recipient to the link. A null
    // third entry means that the log is not checked for that case.
    const Case cases[] = {
        {"# feedback\nfeedbackAddress = team@example.org\n", "team@example.org", nullptr},
        {"feedbackAddress = a@b.org?cc=x@y.org\n", "feedback@gramzel.app", "is not a plain mail address"},
        {"feedbackAddress = Name <a@b.org>\n", "feedback@gramzel.app", "is not a plain mail address"},
        {"colour = red\n", "feedback@gramzel.app", "unknown key \"colour\""},
        {"nonsense\n", "feedback@gramzel.app", "not a \"key = value\" line"},
        // A bad line after a good one is skipped: the good address stays, and the log says so.
        {"feedbackAddress = team@example.org\nfeedbackAddress = a@b.org?cc=x@y.org\n", "team@example.org",
         "is not a plain mail address; keeping team@example.org"},
        {"feedbackAddress = Name <a@b.org>\n", "feedback@gramzel.app",
         "is not a plain mail address; keeping feedback@gramzel.app"},
    };
    for (const Case& c : cases) {
        // Several cases expect the same message, so a line left from an earlier one would satisfy
        // the check.
        Log::clear();
        writeSettings(c.file);
        Services::recordingUrls()->opened.clear();
        mail->sendEmail();
        ASSERT_EQ(Services::recordingUrls()->opened.size(), 1u) << c.file;
        // Finding the text at position 0 means the link starts with it. The closing question mark
        // makes sure the address ends there and isn't just the beginning of a longer one.
        EXPECT_EQ(Services::recordingUrls()->opened[0].rfind(std::string("mailto:") + c.address + "?", 0), 0u)
            << c.file;
        if (c.logged) {
            EXPECT_TRUE(Log::contains(c.logged)) << c.file;
        }
    }
}

TEST_F(ExportFixture, OpenUrlPicksThePlatformsLinkAndOnlyOpensWebMailAndStoreLinks) {
    auto* button = makeNode("Link")->add<ButtonOpenUrl>();
    button->androidUrl = "https://gramzel.app/android";
    button->iosUrl = "https://gramzel.app/ios";
    auto* urls = Services::recordingUrls();
    struct Case {
        Platform platform;
        const char* opened;
    };
    // Desktop has no link of its own and takes the Android one.
    for (Case c : {Case{Platform::IOS, "https://gramzel.app/ios"}, Case{Platform::Android, "https://gramzel.app/android"},
                   Case{Platform::Desktop, "https://gramzel.app/android"}}) {
        Services::current().app->setPlatform(c.platform);
        urls->opened.clear();
        button->open();
        ASSERT_EQ(urls->opened.size(), 1u);
        EXPECT_EQ(urls->opened[0], c.opened);
    }
    // The store links a scene gives for the two phones.
    button->androidUrl = "market://details?id=app.gramzel";
    button->iosUrl = "itms-apps://itunes.example.org/app/id123";
    for (Case c : {Case{Platform::IOS, "itms-apps://itunes.example.org/app/id123"},
                   Case{Platform::Android, "market://details?id=app.gramzel"}}) {
        Services::current().app->setPlatform(c.platform);
        urls->opened.clear();
        button->open();
        ASSERT_EQ(urls->opened.size(), 1u);
        EXPECT_EQ(urls->opened[0], c.opened);
    }
    // The platform is still Android from the loop above, so androidUrl is the link that open()
    // takes. An empty link opens nothing either.
    for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", ""}) {
        urls->opened.clear();
        button->androidUrl = link;
        button->open();
        EXPECT_TRUE(urls->opened.empty()) << link;
    }
    EXPECT_TRUE(Log::contains("Refused to open \"file:///etc/passwd\""));
}

// Where nothing on the machine opens a mail or web link or takes a share, the main menu's buttons
// say so in a toast that shows the address, instead of doing nothing visible.
TEST_F(ExportFixture, TheMainMenuSaysSoWhenNothingCanOpenItsLinksOrShare) {
    Services::recordingUrls()->fails = true;
    Services::recordingShare()->fails = true;
    loadScene("MainMenu");
    step(3);
    auto tap = [&](const std::string& path) {
        Node* n = scene().find(path);
        // A failed ASSERT leaves only this lambda, so the test itself carries on to the toast
        // check after a button isn't found.
        ASSERT_TRUE(n && n->activeInHierarchy()) << path;
        shell->tapWorld(n->get<BoxCollider>()->bounds().center.xy());
        step(3);
    };
    auto toast = [&](const std::string& name) { return scene().find(name)->get<Toast>(); };
    struct Case {
        const char* button;
        const char* toast;
        std::string shows;
    };
    // The expected address is loaded from the settings and not spelled out, so the case holds
    // whatever address is in force.
    const Case cases[] = {
        {"Reach/Feedback", "LinkFailedToast", AppSettings::load().feedbackAddress},
        {"Reach/Website", "LinkFailedToast", "https://gramzel.app"},
        {"Reach/ShareApp", "ShareFailedToast", "https://gramzel.app"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Feedback and Website report through the same toast, so one left showing from the case
        // before would pass for a new one.
        toast("LinkFailedToast")->hide();
        toast("ShareFailedToast")->hide();
        tap(c.button);
        step(5);  // the share writes its picture first
        ASSERT_TRUE(toast(c.toast)->shown());
        const std::string said = toast(c.toast)->label->text;
        EXPECT_NE(said.find(c.shows), std::string::npos) << said;
        EXPECT_EQ(said.find("mailto:"), std::string::npos) << "the address, not the link";
    }
}

}  // namespace
}  // namespace gz::test
