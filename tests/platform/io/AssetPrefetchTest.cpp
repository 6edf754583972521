// Scene pictures decoded on workers: the scenes a screen leads to get theirs decoded while it shows,
// and the pictures the next load makes of them are the files' own pixels.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/io/SceneLoader.h"
#include "platform/render/PictureFiles.h"
#include "support/EngineFixture.h"

namespace gz::test {
namespace {

using AssetPrefetch = EngineFixture;

TEST_F(AssetPrefetch, TheNextScenesPicturesDecodeWhileTheSplashShows) {
    Assets::clearCache();
    PictureFiles::clear();
    loadScene("Start");
    const std::vector<std::string> ahead =
        SceneLoader::needsOf(engine->scenes().fileFor("MainMenu"), engine->sceneDirs()).pictureFiles;
    ASSERT_FALSE(ahead.empty()) << "the main menu shows pictures the start screen does not";
    // The workers finish in their own time; only their result is checked.
    for (int i = 0; i < 5000 && PictureFiles::waitingCount() < ahead.size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(PictureFiles::waitingCount(), ahead.size());

    loadScene("MainMenu");
    for (const std::string& file : ahead) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(Assets::isLoadedFile(file));
        const DecodedPicture here = decodePictureFile(file);
        ASSERT_TRUE(here.error.empty()) << here.error;
        const std::string stem = std::filesystem::path(file).stem().string();
        int same = 0;
        Resources::forEach<Picture>([&](Picture& p) {
            same += p.name == stem && p.width() == here.width && p.raw() == here.pixels && !p.premultiplied().empty();
        });
        EXPECT_GE(same, 1);
    }
}

TEST_F(AssetPrefetch, NeedsFollowPrefabsAndLiteralSceneNames) {
    Assets::clearCache();
    const SceneLoader::Needs needs = SceneLoader::needsOf(engine->scenes().fileFor("Start"), engine->sceneDirs());
    EXPECT_NE(std::find(needs.sceneNames.begin(), needs.sceneNames.end(), "MainMenu"), needs.sceneNames.end());
    // The background comes from a prefab, not from the scene file itself.
    const std::string background = Assets::find("ui/background.png");
    ASSERT_FALSE(background.empty());
    EXPECT_NE(std::find(needs.pictureFiles.begin(), needs.pictureFiles.end(), background), needs.pictureFiles.end());
    EXPECT_TRUE(SceneLoader::needsOf("/no/such/scene.json", engine->sceneDirs()).pictureFiles.empty());
}

}  // namespace
}  // namespace gz::test
