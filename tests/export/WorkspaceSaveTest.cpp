// Save and share from the real workspace scene, with the store seeded in code.
#include "export/ExportFixture.h"
#include "export/Toast.h"
#include "toolkit/VelButton.h"
#include "workspace/WorkspaceFixture.h"

namespace gz::test {
namespace {

class WorkspaceSave : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        store().setUsgImageTexture(solid(400, 300, {250, 30, 200, 255}));
        enterWorkspace();
        if (Node* hint = node("AddObjectHint")) hint->setActive(false);
        step();
    }
    void press(const std::string& button) { node(button)->get<VelButton>()->activateDelegate.invoke(); }
    std::vector<std::string> album() {
        auto files = Services::current().files->list((dataDir / "Pictures" / "Gramzel").string());
        return files ? *files : std::vector<std::string>{};
    }
    static Ref<Picture> decode(const std::string& path) {
        return Picture::decodePng(ExportFixture::bytesOf(path), nullptr, true);
    }
};

TEST_F(WorkspaceSave, SavingDropsTheSelectionFirstAndConfirmsWithTheFileName) {
    photo().setFilter("normal");  // the photo's own colour, to find it in the picture
    photo().setMouseDown();
    ASSERT_TRUE(shown("UsgImageItem/Frame"));
    press("Save");
    EXPECT_EQ(container().selectedItem(), nullptr);
    EXPECT_FALSE(shown("UsgImageItem/Frame"));
    EXPECT_TRUE(shown("SavedToast/Panel"));
    EXPECT_EQ(node("SavedToast")->get<Toast>()->label->text, "Saved to the gallery\n20240131235959.png");

    // The same composition saved with nothing selected gives the very same picture.
    press("Save");
    const auto files = album();
    ASSERT_EQ(files.size(), 2u);
    Ref<Picture> withSelection = decode(files[0]), without = decode(files[1]);
    ASSERT_TRUE(withSelection && without);
    EXPECT_EQ(withSelection->format(), PixelFormat::RGB8);
    EXPECT_EQ(withSelection->raw(), without->raw()) << "no handle or outline in the first picture";
    EXPECT_EQ(without->getPixel32(without->width() / 2, without->height() / 2), Color32(250, 30, 200))
        << "the photo sits in the middle of the template";
}

TEST_F(WorkspaceSave, SharingWritesTheCompositionAndOpensTheShare) {
    press("Share");
    auto& calls = Services::recordingShare()->calls;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, (dataDir / "composition.png").string());
    Ref<Picture> png = decode(calls[0].path);
    ASSERT_TRUE(png);
    EXPECT_TRUE(album().empty()) << "sharing saves nothing to the gallery";
}

}  // namespace
}  // namespace gz::test

namespace gz::test {
namespace {

// The saved picture is the template at its full resolution whatever the window: a phone, a tall
// phone and a landscape desktop window, where the screen shows the template smaller or only in part.
TEST_F(WorkspaceSave, TheSavedPictureHasTheTemplatesFullSizeInEveryWindow) {
    struct Window {
        int width, height;
    };
    const Window windows[] = {{540, 960}, {720, 1600}, {1280, 800}};
    std::vector<std::vector<uint8_t>> pictures;
    for (const Window& w : windows) {
        engine->setScreenSize(w.width, w.height);
        step(2);
        const size_t before = album().size();
        press("Save");
        auto files = album();
        ASSERT_EQ(files.size(), before + 1) << w.width << " x " << w.height;
        std::sort(files.begin(), files.end());
        Ref<Picture> png = decode(files.back());
        ASSERT_TRUE(png);
        EXPECT_EQ(png->width(), 1620) << w.width << " x " << w.height;
        EXPECT_EQ(png->height(), 2160) << w.width << " x " << w.height;
        pictures.push_back(png->raw());
    }
    EXPECT_EQ(pictures[0], pictures[1]) << "the same composition, whatever the window";
    EXPECT_EQ(pictures[0], pictures[2]) << "the same composition, whatever the window";
}

}  // namespace
}  // namespace gz::test
