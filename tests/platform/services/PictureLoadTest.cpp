// Photos loaded off the main thread: pictures arrive at a pump in the order asked, failures are
// logged as the synchronous load logs them, the camera's temporary shot goes once read, and files
// that are not regular files are refused without waiting.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "TestSupport.h"
#include "platform/core/Log.h"
#include "platform/services/CameraAndGalleryPlugin.h"
#include "platform/services/Files.h"
#include "platform/services/ImageImport.h"

namespace gz {
namespace {

// The scripted plugin with the desktop camera's way of handing over its shot.
class CameraLikePlugin : public ScriptedCameraAndGalleryPlugin {
public:
    using CameraAndGalleryPlugin::markTemporary;
};

class PictureLoad : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
    }
    void TearDown() override { Resources::destroyAll(); }

    std::string png(const std::string& name, int w, int h, Color32 fill) {
        Ref<Picture> p = Picture::create(w, h);
        p->setPixels32(std::vector<Color32>(size_t(w) * h, fill));
        const std::string path = dir / name;
        EXPECT_TRUE(writeFileAtomically(path, p->encodePng(1)).ok());
        p->destroy();
        return path;
    }

    test::TempDir dir;
};

TEST_F(PictureLoad, PicturesArriveAtAPumpInTheOrderAsked) {
    CameraLikePlugin plugin;
    plugin.awaitLoads = false;  // as on the desktop: nothing waits for the workers
    const std::string big = png("big.png", 3000, 2000, {200, 10, 10, 255});
    const std::string small = png("small.png", 40, 30, {10, 10, 200, 255});
    const std::string missing = dir / "missing.png";
    std::vector<std::pair<std::string, Ref<Picture>>> arrived;
    for (const std::string& path : {big, small, missing})
        plugin.loadPicture(path, 1024, [&arrived, path](Ref<Picture> p) { arrived.emplace_back(path, p); });
    EXPECT_TRUE(arrived.empty()) << "nothing arrives before a pump";
    for (int i = 0; i < 5000 && arrived.size() < 3; ++i) {
        plugin.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(arrived.size(), 3u);
    EXPECT_EQ(arrived[0].first, big) << "the small file, done first, waited for the big one asked before it";
    ASSERT_TRUE(arrived[0].second);
    EXPECT_EQ(arrived[0].second->width(), 1024);
    EXPECT_EQ(arrived[0].second->height(), 683);
    EXPECT_EQ(arrived[0].second->getPixel32(500, 300), Color32(200, 10, 10, 255));
    EXPECT_FALSE(arrived[0].second->premultiplied().empty()) << "applied";
    ASSERT_TRUE(arrived[1].second);
    EXPECT_EQ(arrived[1].second->width(), 40);
    EXPECT_FALSE(arrived[2].second);
    EXPECT_EQ(Log::lines().size(), 1u);
    EXPECT_TRUE(Log::contains("Cannot load image " + missing + ": cannot open"));
}

TEST_F(PictureLoad, TheCameraShotIsDeletedOnceReadAndOtherFilesStay) {
    const std::string shot = png("shot.png", 20, 10, {1, 2, 3, 255});
    const std::string picked = png("picked.png", 20, 10, {4, 5, 6, 255});
    const std::string unread = png("unread.png", 20, 10, {7, 8, 9, 255});
    int delivered = 0;
    {
        CameraLikePlugin plugin;
        plugin.markTemporary(shot);
        plugin.markTemporary(unread);
        for (const std::string& path : {shot, picked})
            plugin.loadPicture(path, 1024, [&delivered](Ref<Picture> p) { delivered += bool(p); });
        plugin.pump();
        EXPECT_EQ(delivered, 2);
        EXPECT_FALSE(std::filesystem::exists(shot));
        EXPECT_TRUE(std::filesystem::exists(picked));
        EXPECT_TRUE(std::filesystem::exists(unread)) << "a shot nobody loaded stays while the plugin lives";
    }
    EXPECT_FALSE(std::filesystem::exists(unread)) << "and goes with it";
}

TEST_F(PictureLoad, PipesLinksToPipesAndDirectoriesAreRefusedAtOnce) {
    const std::string fifo = dir / "photo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = dir / "link.jpg";
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
    const std::string folder = dir / "folder.jpg";
    std::filesystem::create_directory(folder);
    for (const std::string& path : {fifo, link, folder}) {
        SCOPED_TRACE(path);
        Log::clear();
        // A blocking open of a FIFO waits for a writer that never comes: the test would hang here.
        EXPECT_FALSE(loadImage(path, 1024));
        ASSERT_EQ(Log::lines().size(), 1u);
        EXPECT_TRUE(Log::contains("not a regular file")) << Log::lines()[0];
    }
    CameraLikePlugin plugin;
    bool arrived = false;
    plugin.loadPicture(link, 1024, [&arrived](Ref<Picture> p) { arrived = !p; });
    plugin.pump();
    EXPECT_TRUE(arrived);
}

}  // namespace
}  // namespace gz
