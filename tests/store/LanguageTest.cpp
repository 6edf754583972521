/*
 * Checks how the language switches in a scene choose between their PL and EN nodes, and what the
 * platform settings do to the menu scene. Each test sets the language, platform or frame rate on
 * the app service first and loads a scene afterwards, because the scene reads them as it starts.
 * The switches share one static value, globalPolish, through which a change to one reaches the
 * others.
 */
#include "store/IsAndroid.h"
#include "store/LanguageManager.h"
#include "store/SharedManager.h"
#include "store/StoreFixture.h"
#include "support/Found.h"

namespace gz::test {

class Language : public StoreFixture {
protected:
    Node& node(const std::string& path) { return found(scene().find(path), "node \"" + path + "\""); }
    bool shows(const char* path) { return node(path).activeSelf(); }
    LanguageManager& switchOn(const char* path) {
        return found(node(path).get<LanguageManager>(), std::string("a LanguageManager on \"") + path + "\"");
    }
};

TEST_F(Language, EveryScenesSwitchesShowTheSystemLanguageFromTheirFirstFrame) {
    for (const char* language : {"pl", "en"}) {
        SCOPED_TRACE(language);
        // The shared language value is static and would otherwise carry over from the "pl" round
        // into the "en" round.
        resetAppStatics();
        Services::current().app->setLanguage(language);
        const bool polish = std::string(language) == "pl";

        engine->scenes().loadNow("store/lang_a");  // no frame yet: activation alone decides
        for (const char* group : {"Title", "Footer"}) {
            EXPECT_EQ(shows((std::string(group) + "/PL").c_str()), polish) << group;
            EXPECT_EQ(shows((std::string(group) + "/EN").c_str()), !polish) << group;
        }
        EXPECT_EQ(LanguageManager::globalPolish, polish);

        step();
        // The change of scene is carried out in the next frame, so the new scene's nodes are
        // looked up only after the step.
        scene().find("Store")->get<SharedManager>()->runScene("store/lang_b");
        step();
        EXPECT_EQ(shows("Body/PL"), polish);
        EXPECT_EQ(shows("Body/EN"), !polish);
        EXPECT_EQ(shows("OnlyOther/EN"), !polish);
        EXPECT_EQ(LanguageManager::globalPolish, polish);
    }
}

TEST_F(Language, ASwitchChangedByCodeCarriesTheOthersWithinAFrame) {
    Services::current().app->setLanguage("en");
    loadScene("store/lang_a");
    // True only when both switches and the shared value agree, and each group shows one language
    // while hiding the other.
    auto agree = [&](bool polish) {
        return shows("Title/PL") == polish && shows("Footer/PL") == polish && shows("Title/EN") != polish &&
               shows("Footer/EN") != polish && LanguageManager::globalPolish == polish;
    };

    // The earlier switch in frame order: the later one follows in the same frame.
    switchOn("Title").polish = true;
    step();
    EXPECT_TRUE(agree(true));

    // The later one: the earlier follows on the next frame.
    switchOn("Footer").polish = false;
    // Title has already had its turn in this frame when Footer changes, so only Footer is checked
    // until the second step.
    step();
    EXPECT_TRUE(shows("Footer/EN"));
    step();
    EXPECT_TRUE(agree(false));
    EXPECT_FALSE(switchOn("Title").polish);
}

TEST_F(Language, AndroidOnlyWiringFiresOnlyOnAndroid) {
    const std::pair<Platform, bool> cases[] = {
        {Platform::Android, true}, {Platform::IOS, false}, {Platform::Desktop, false}};
    for (const auto& [platform, fires] : cases) {
        SCOPED_TRACE(platformName(platform));
        // Set before the scene loads, since the wiring fires while the scene starts.
        Services::current().app->setPlatform(platform);
        loadScene("store/menu");
        EXPECT_EQ(shows("AndroidOnly"), fires);
    }
}

TEST_F(Language, FPS60AsksTheEngineAndThePlatformForSixtyFrames) {
    // Both rates start at something other than 60, so neither check can pass on a value left from
    // before.
    engine->targetFrameRate = -1;
    Services::current().app->setTargetFrameRate(30);
    loadScene("store/menu");
    EXPECT_EQ(engine->targetFrameRate, 60);
    EXPECT_EQ(Services::current().app->targetFrameRate(), 60);
}

}  // namespace gz::test
