/*
 * Follows the user through the app's scenes: forward, back, to a remembered scene, over restarts
 * and out of the app. Tests call the facade in the loaded scene or press keys and taps through the
 * shell, then step the engine, because a requested scene change waits for the next frame. The
 * store keeps the active, previous and remembered scene names, and the checks read those along
 * with the scene that is really showing. Small scenes made for testing cover the rules, and one
 * test walks all the app's own screens.
 */
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "platform/input/BoxCollider.h"
#include "platform/services/Nrbf.h"
#include "store/ChoseStartMenu.h"
#include "store/DontDestroy.h"
#include "store/ExitApplication.h"
#include "store/SharedManager.h"
#include "store/StoreFixture.h"

namespace gz::test {

class SceneFlow : public StoreFixture {
protected:
    SharedManager& facade() {
        // Looked up at each call, since a scene change can replace the node and a reference kept
        // from before would be stale.
        Node* n = scene().find("Store");
        EXPECT_NE(n, nullptr) << "no facade in " << scene().name;
        return *n->get<SharedManager>();
    }
    // The scene change a bound call asks for happens at the start of the next frame.
    void backKey() {
        shell->key(Key::Back);
        // One frame for the key to reach its bound call and one for the scene change which that
        // call asked for.
        step(2);
    }
    size_t rootsNamed(const std::string& name) {
        size_t n = 0;
        for (auto& r : scene().roots())
            if (!r->isDestroyed() && r->name == name) ++n;
        return n;
    }
};

TEST_F(SceneFlow, TheTestScenesLoadWithoutFaults) {
    EXPECT_EQ(lintScenes(std::string(GRAMZEL_SOURCE_DIR) + "/tests/scenes/store"), 0);
}

TEST_F(SceneFlow, GoingBackTwiceReturnsAndComesBackAgain) {
    loadScene("store/a");
    facade().runScene("store/b");
    EXPECT_EQ(scene().name, "store/a") << "the load waits for the next frame";
    step();
    EXPECT_EQ(scene().name, "store/b");
    EXPECT_EQ(store().previousScene, "store/a");

    backKey();
    EXPECT_EQ(scene().name, "store/a");
    // Going back records the scene just left, which is why a second press returns to store/b
    // instead of going further back.
    EXPECT_EQ(store().previousScene, "store/b");
    backKey();
    EXPECT_EQ(scene().name, "store/b");
    EXPECT_EQ(store().activeScene, "store/b");
    EXPECT_EQ(store().previousScene, "store/a");
    EXPECT_EQ(Log::count("escape"), 2u);
}

TEST_F(SceneFlow, OnlyRunSceneAndRunRememberedSceneAnnounceTheChange) {
    loadScene("store/b");
    Node* leaving = scene().find("Leaving");
    // With no earlier scene the call does nothing, so the node that marks a departure stays
    // hidden.
    facade().runPreviousScene();  // nowhere to go back to yet
    EXPECT_FALSE(leaving->activeSelf());
    facade().runRememberedScene();  // nothing remembered: only the announcement
    // Leaving is switched on by the announcement. It goes out even though no scene is remembered,
    // while the scene and the previous name stay as they were.
    EXPECT_TRUE(leaving->activeSelf());
    step(2);
    EXPECT_EQ(scene().name, "store/b");
    EXPECT_EQ(store().previousScene, "");
}

TEST_F(SceneFlow, GoingBackWithoutAKnownPreviousSceneStaysAndSaysSo) {
    const std::pair<const char*, const char*> cases[] = {{"", "No previous scene"},
                                                         {"store/nowhere", "No scene named \"store/nowhere\""}};
    for (const auto& [previous, message] : cases) {
        SCOPED_TRACE(previous);
        loadScene("store/a");
        // Set after the load, so the name under test is the one the back key finds.
        store().previousScene = previous;
        backKey();
        EXPECT_EQ(scene().name, "store/a");
        // A failed return must leave the previous name alone.
        EXPECT_EQ(store().previousScene, previous);
        EXPECT_EQ(linesContaining(message), 1u);
    }
}

TEST_F(SceneFlow, RunningASceneThatDoesNotExistStaysAndSaysSo) {
    const std::pair<const char*, const char*> cases[] = {{"", "No scene name given"},
                                                         {"store/nowhere", "No scene named \"store/nowhere\""}};
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        loadScene("store/a");
        // A real change comes first, so there is a known previous scene which the failed call
        // could wrongly overwrite.
        facade().runScene("store/b");
        step();
        Node* leaving = scene().find("Leaving");
        ASSERT_NE(leaving, nullptr);
        facade().runScene(name);
        // Two frames, so that a load wrongly queued for the next frame would have shown itself by
        // now.
        step(2);
        EXPECT_EQ(scene().name, "store/b");
        EXPECT_EQ(store().previousScene, "store/a");
        EXPECT_FALSE(leaving->activeSelf()) << "the change is not announced";
        EXPECT_EQ(linesContaining(message), 1u);
        Log::clear();
    }
}

// The app's screens: every scene under scenes/ but the developer ones, new ones included.
static std::vector<std::string> appScenes() {
    std::vector<std::string> names;
    std::filesystem::path root = std::filesystem::path(GRAMZEL_SOURCE_DIR) / "scenes";
    for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        // Turns a path such as scenes/dev/x.json into dev/x. The generic form has forward slashes
        // on each platform, which the prefix test below relies on.
        std::string rel = std::filesystem::relative(e.path(), root).replace_extension().generic_string();
        // A match at position 0 means that the name starts with that folder.
        if (rel.rfind("dev/", 0) == 0 || rel.rfind("prefabs/", 0) == 0) continue;
        names.push_back(rel);
    }
    // Directories are listed in no fixed order; sorting keeps the run and its messages the same
    // everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

// Back leads to a screen fixed by the screen itself (its parent in the app's flow), never to
// "wherever the user came from": two screens that each went back to the previous one would send
// the user between them for ever. The on-screen back button goes where the back key goes.
TEST_F(SceneFlow, BackFromEveryScreenLeadsToAFixedEarlierScreenAndNeverLoops) {
    const std::vector<std::string> screens = appScenes();
    // Guards against a wrong path: with an empty list the loops below would pass without checking
    // anything.
    ASSERT_GE(screens.size(), 4u);
    std::map<std::string, std::string> backTo;  // "" when back leaves the app or stays
    for (const std::string& name : screens) {
        // Collects where back leads over two histories, by key and by button. One entry means that
        // neither the history nor the way of going back made a difference.
        std::set<std::string> destinations;
        for (const char* history : {"MainMenu", "PictureSource"}) {
            for (bool button : {false, true}) {
                relaunch();
                loadScene(name);
                // Given after the load so that loading cannot replace it. Each round starts from a
                // relaunch, so nothing is left over from the one before.
                store().previousScene = history;
                if (button) {
                    Node* back = nullptr;
                    scene().forEachNode([&](Node& n) {
                        if (!back && n.name == "Back" && n.activeInHierarchy() && n.get<BoxCollider>()) back = &n;
                    });
                    // A screen without a visible back button is judged by the back key alone.
                    if (!back) continue;
                    shell->tapWorld(back->get<BoxCollider>()->bounds().center.xy());
                    step(2);
                } else {
                    backKey();
                }
                // Leaving the app and staying put both end the road, so both are stored as the
                // empty name.
                bool stayed = engine->quitRequested() || scene().name == name;
                destinations.insert(stayed ? "" : scene().name);
            }
        }
        EXPECT_EQ(destinations.size(), 1u) << "back from " << name << " depends on where the user came from";
        // The set is never empty here, because the rounds with the back key insert a destination
        // each time.
        backTo[name] = *destinations.begin();
    }
    for (const std::string& start : screens) {
        std::vector<std::string> road{start};
        // Follows back from screen to screen until the empty name. If A leads to B and B to A, the
        // road grows to A, B, A and the repeat is reported. A destination outside the list reads
        // as empty and ends the walk.
        for (std::string at = backTo[start]; !at.empty(); at = backTo[at]) {
            bool seen = std::find(road.begin(), road.end(), at) != road.end();
            road.push_back(at);
            if (seen) {
                std::string shown;
                for (auto& r : road) shown += (shown.empty() ? "" : " -> ") + r;
                ADD_FAILURE() << "back loops: " << shown;
                // Without this the walk round a loop would never end.
                break;
            }
        }
    }
}

TEST_F(SceneFlow, TheRememberedSceneIsReturnedToAndStaysRemembered) {
    loadScene("store/a");
    // Remembers the scene that is active now, store/a, before two changes take the user away from
    // it.
    facade().rememberScene();
    facade().runScene("store/b");
    step();
    facade().runScene("store/c");
    step();
    backKey();  // c's back key returns to the remembered scene
    EXPECT_EQ(scene().name, "store/a");
    EXPECT_EQ(store().previousScene, "store/c");
    EXPECT_EQ(store().rememberedScene, "store/a");

    facade().runRememberedScene();
    step();
    EXPECT_EQ(scene().name, "store/a");
    // Running the remembered scene while already in it still counts as a change, so the previous
    // name becomes the scene itself.
    EXPECT_EQ(store().previousScene, "store/a");

    // A scene can also be remembered by name, without having been visited at that moment.
    facade().setRememberScene("store/c");
    facade().runRememberedScene();
    step();
    EXPECT_EQ(scene().name, "store/c");
}

TEST_F(SceneFlow, AKeptNodeArrivingAgainWithALaterSceneIsDropped) {
    loadScene("store/a");
    // Taken before any change, so the comparisons below can tell this node from a later one with
    // the same name.
    Ref<Node> first = scene().find("Keeper");
    facade().runScene("store/b");
    step();
    EXPECT_TRUE(first);
    EXPECT_EQ(rootsNamed("Keeper"), 1u);
    EXPECT_EQ(scene().find("Keeper"), first.get());
    // store/a brings its own Keeper again, so this return is where a second one would appear.
    backKey();
    EXPECT_EQ(scene().name, "store/a");
    EXPECT_EQ(rootsNamed("Keeper"), 1u);
    // The static reference must still point to the first node's component and not to that of the
    // dropped copy.
    EXPECT_EQ(DontDestroy::dontDestroy.get(), first->get<DontDestroy>());
}

TEST_F(SceneFlow, WorkingScreenHintsShowOncePerInstallation) {
    loadScene("store/hints");
    EXPECT_TRUE(scene().find("FrameHint")->activeSelf());
    EXPECT_TRUE(scene().find("AdjustHint")->activeSelf());
    EXPECT_FALSE(store().popUpData.popUpRubberComplete) << "this scene has no eraser hint";

    shell->tap({10, 10});  // anywhere, not on a hint
    step();
    EXPECT_FALSE(scene().find("FrameHint")->activeSelf());
    EXPECT_FALSE(scene().find("AdjustHint")->activeSelf());

    // After a relaunch the flags have to come from the hint file, which makes this a check of
    // saving as well.
    relaunch();
    loadScene("store/hints");
    EXPECT_FALSE(scene().find("FrameHint")->activeSelf());
    EXPECT_FALSE(scene().find("AdjustHint")->activeSelf());
    // The eraser hint was not used up by the earlier scene that lacked it, so it still gets its
    // one showing.
    loadScene("store/rubber");
    EXPECT_TRUE(scene().find("RubberHint")->activeSelf()) << "first later scene with that hint";

    relaunch();
    loadScene("store/rubber");
    EXPECT_FALSE(scene().find("RubberHint")->activeSelf());
}

TEST_F(SceneFlow, TheStartChoiceFollowsTheWelcomeFlagsOverThreeLaunches) {
    // Each launch loads the start scene and makes the choice; the step lets a requested scene
    // change happen.
    auto choose = [&] {
        loadScene("store/start");
        scene().find("Start")->get<ChoseStartMenu>()->runScene();
        step();
    };
    choose();
    EXPECT_TRUE(scene().find("FirstWelcome")->activeSelf());
    EXPECT_FALSE(scene().find("SecondWelcome")->activeSelf());
    facade().setWelcomeComplete();

    relaunch();
    choose();
    EXPECT_FALSE(scene().find("FirstWelcome")->activeSelf());
    EXPECT_TRUE(scene().find("SecondWelcome")->activeSelf());
    facade().setWelcome2Complete();

    relaunch();
    choose();
    // With both welcomes done the start scene is left at once for the menu.
    EXPECT_EQ(scene().name, "store/menu");
}

TEST_F(SceneFlow, TheFirstWelcomeComesFirstWhateverTheSecondFlagSays) {
    NrbfClass record;
    record.libraryName = NivoltaPopUpData::kLibraryName;
    record.className = NivoltaPopUpData::kClassName;
    // Six flags are false and only the second welcome is set. The launches in the test above
    // complete the first welcome before the second, so this state is written straight into the
    // file.
    for (const char* n : {"popUpWelcomeComplete", "popUpRubberComplete", "popUpFrameComplete", "popUpAdjustComplete",
                          "popUpAddObjectComplete", "popUpReserved"})
        record.setBool(n, false);
    record.setBool("popUpWelcome2Complete", true);
    Result<std::vector<uint8_t>> bytes = writeNrbf(record);
    ASSERT_TRUE(bytes.ok());
    // In place before the first scene loads, so the store finds it when it starts.
    ASSERT_TRUE(Services::current().files->writeAllBytes(Manager::hintFilePath(), bytes.value()).ok());

    loadScene("store/start");
    scene().find("Start")->get<ChoseStartMenu>()->runScene();
    EXPECT_TRUE(scene().find("FirstWelcome")->activeSelf());
    EXPECT_FALSE(scene().find("SecondWelcome")->activeSelf());
}

TEST_F(SceneFlow, ExitingQuitsTheAppAndResetsTheProject) {
    loadScene("store/start");
    // Gives the project something to lose, so the empty slot after exiting is proof of the reset.
    store().setCameraCaptureTexture(picture());
    scene().find("FirstWelcome")->get<ExitApplication>()->exitApplication();
    // The engine and the platform are told separately, and both have to know.
    EXPECT_TRUE(engine->quitRequested());
    EXPECT_TRUE(Services::current().app->quitRequested());
    EXPECT_FALSE(store().getCameraCaptureTexture());
    EXPECT_EQ(store().activeScene, "");
}

TEST_F(SceneFlow, SceneWiringReachesTheStoreItself) {
    loadScene("store/menu");
    EXPECT_EQ(store().activeScene, "store/menu");
    shell->key(Key::Back);  // this scene's back key starts a new project
    // One frame is enough, as the call acts on the store directly. The emptied active scene name
    // shows that the key reached this very store and reset it.
    step();
    EXPECT_EQ(store().activeScene, "");
}

}  // namespace gz::test
