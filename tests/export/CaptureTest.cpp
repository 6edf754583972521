// The composition rendered offscreen at 1.5 times the screen, cut to the template and saved.
#include <filesystem>

#include "export/CatchImageFromScreen.h"
#include "export/FrameClip.h"
#include "export/Toast.h"
#include "export/ExportFixture.h"

namespace gz::test {
namespace {

using exporting::clipGeometry;
using exporting::ClipGeometry;

TEST(ClipGeometry, TakesTheTemplatesShareOfTheFrame) {
    struct Case {
        const char* what;
        Vec3 size;
        float y;
        ClipGeometry expected;
    };
    // A 1080 x 1920 screen renders a 1620 x 2880 frame; the view is 5.625 x 10 world units.
    const Case cases[] = {
        {"full width, half height, centred", {5.625f, 5, 0}, 0, {1620, 1440, 0, 720}},
        {"centred at world y 2.5: 720 rows higher", {5.625f, 5, 0}, 2.5f, {1620, 1440, 0, 1440}},
        {"below the centre", {5.625f, 5, 0}, -1.25f, {1620, 1440, 0, 360}},
        {"half the width", {2.8125f, 10, 0}, 0, {810, 2880, 405, 0}},
        // (2880 - 1438.5) / 2 = 720.75 truncates to 720, 0.3013 / 10 of 2880 = 86.77 rises to 87:
        // rounding either (721, 87) or truncating both (720, 86) lands a row off.
        {"a fractional margin and shift", {5.625f, 4.9948f, 0}, 0.3013f, {1620, 1438, 0, 807}},
    };
    for (const Case& c : cases) {
        ClipGeometry g = clipGeometry(1620, 2880, 10, 0.5625f, c.size, c.y);
        EXPECT_EQ(g.width, c.expected.width) << c.what;
        EXPECT_EQ(g.height, c.expected.height) << c.what;
        EXPECT_EQ(g.offsetX, c.expected.offsetX) << c.what;
        EXPECT_EQ(g.offsetY, c.expected.offsetY) << c.what;
    }
}

TEST_F(ExportFixture, TheClipReadsTheRowsItsOffsetNames) {
    // A 162 x 288 frame of a 10-unit-high view whose every row carries its number in green. The
    // template is 4.95 high at y 0.31: margin (288 - 142.56) / 2 = 72.72 truncates to 72, shift
    // 0.031 x 288 = 8.93 rises to 9, so the clip starts at row 81 (80 or 82 if one were rounded).
    Ref<Picture> frame = Picture::create(162, 288);
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 162; ++x)
            frame->setPixel32(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255});
    SpriteRenderer* templ = addSprite("Template", Picture::create(281, 495), {0, 0.31f, 0});
    Ref<Picture> clip = exporting::clipFrame(*frame, 10, 0.5625f, *templ);
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->height(), 142);
    ASSERT_EQ(clip->width(), 80);
    EXPECT_EQ(clip->getPixel32(0, 0), (Color32{40, 81, 7, 255}));
    EXPECT_EQ(clip->getPixel32(79, 141), (Color32{119, 222, 7, 255}));
}

class CaptureTest : public ExportFixture {
protected:
    CaptureTest() {
        screenWidth = 1080;
        screenHeight = 1920;
    }
    void SetUp() override {
        ExportFixture::SetUp();
        camera = addCamera(5);
        camera->background = {0, 0, 1, 1};
    }
    // Full view width, half its height: 1125 x 1000 pixels at half scale.
    SpriteRenderer* addTemplate(float y) {
        return addSprite("Template", halves(1125, 1000, {255, 0, 0, 255}, {0, 255, 0, 255}), {0, y, 5}, 0.5f);
    }
    Camera* camera = nullptr;
};

TEST_F(CaptureTest, TheSavedPictureIsTheTemplatesRectangleOfAFrameOneAndAHalfTimesTheScreen) {
    for (float y : {0.0f, 2.5f}) {
        SCOPED_TRACE(y);
        auto* exporter = addExporter(addTemplate(y));
        int completed = 0;
        exporter->catchCompleteEvent.listeners.push_back([&] { ++completed; });
        step();
        exporter->writeImageToDisk();
        EXPECT_EQ(completed, 1);

        auto files = Services::current().files->list(galleryDir());
        ASSERT_TRUE(files && files->size() == 1) << "one picture in the album";
        EXPECT_EQ(files->front(), galleryDir() + "/20240131235959.png");
        EXPECT_EQ(pngColourType(files->front()), 2) << "no alpha channel";
        Ref<Picture> png = decode(files->front());
        ASSERT_TRUE(png);
        EXPECT_EQ(png->width(), 1620);
        EXPECT_EQ(png->height(), 1440);
        // Wherever the template sits, the picture is the template and none of the blue around it.
        EXPECT_EQ(png->getPixel32(2, 2), Color32(255, 0, 0));
        EXPECT_EQ(png->getPixel32(1617, 1437), Color32(0, 255, 0));
        EXPECT_EQ(png->getPixel32(10, 1437), Color32(255, 0, 0));
        EXPECT_TRUE(Log::contains(y == 0 ? "0" : "2.5")) << "the template's y is logged";
        EXPECT_EQ(RenderTarget::active(), nullptr);
        EXPECT_EQ(camera->targetTexture, nullptr) << "the camera renders to the screen again";

        std::filesystem::remove_all(dataDir / "Pictures");
        scene().find("Template")->destroy();
        scene().find("Export")->destroy();
        step();
    }
}

TEST_F(CaptureTest, ATemplateWiderThanTheViewIsSavedWholeAndTheBackgroundShowsOpaque) {
    // Twice the view's width, and transparent on its right half: what lies beyond the screen is
    // rendered too, and where the template is see-through the picture shows the camera's background.
    auto* exporter = addExporter(
        addSprite("Template", halves(2250, 1000, {255, 0, 0, 255}, {0, 0, 0, 0}), {0, 0, 5}, 0.5f));
    // A black stripe 0.1 units wide along the view's left edge.
    addSprite("Stripe", halves(20, 1000, {0, 0, 0, 255}, {0, 0, 0, 255}), {-2.7625f, 0, 4}, 0.5f);
    step();
    exporter->writeImageToDisk();
    const std::string path = galleryDir() + "/20240131235959.png";
    ASSERT_EQ(pngColourType(path), 2);
    Ref<Picture> png = decode(path);
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width(), 3240);
    // Left of the screen: the template's own red, not a repeat of the screen's edge; the stripe
    // (0.1 units at the view's left edge) where it lies on the template.
    EXPECT_EQ(png->getPixel32(0, 700), Color32(255, 0, 0));
    EXPECT_EQ(png->getPixel32(700, 700), Color32(255, 0, 0));
    EXPECT_EQ(png->getPixel32(824, 700), Color32(0, 0, 0));
    EXPECT_EQ(png->getPixel32(845, 700), Color32(255, 0, 0));
    // The transparent half lets the blue through.
    EXPECT_EQ(png->getPixel32(3239, 700), Color32(0, 0, 255));
    EXPECT_EQ(png->getPixel32(2000, 700), Color32(0, 0, 255));
}

TEST_F(CaptureTest, TwoSavesInOneSecondKeepBothAndTheToastNamesEach) {
    auto* exporter = addExporter(addTemplate(0));
    Node* toastNode = makeNode("Saved");
    Node* panel = toastNode->createChild("Panel");
    auto* label = panel->add<TextLabel>();
    auto* toast = toastNode->add<Toast>();
    toast->panel = panel;
    toast->label = label;
    toast->englishText = "Saved: {}";
    toast->onCreate();
    exporter->savedToast = toast;
    step();

    exporter->writeImageToDisk();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(label->text, "Saved: 20240131235959.png");
    exporter->writeImageToDisk();
    EXPECT_EQ(label->text, "Saved: 20240131235959 (2).png");
    auto files = Services::current().files->list(galleryDir());
    ASSERT_TRUE(files);
    EXPECT_EQ(files->size(), 2u);
    EXPECT_TRUE(Log::contains("Saved " + galleryDir() + "/20240131235959 (2).png"));

    step(60 * 3);
    EXPECT_FALSE(panel->activeSelf()) << "the confirmation goes after a few seconds";
}

TEST_F(CaptureTest, AConfirmationStillShowingIsNotInTheNextPicture) {
    auto* exporter = addExporter(addTemplate(0));
    Node* toastNode = makeNode("Saved");
    Node* panel = toastNode->createChild("Panel");
    // A white panel right over the template's middle.
    panel->transform.setLocalPosition({0, 0, -1});
    panel->add<SpriteRenderer>()->setSprite(
        Sprite::whole(halves(100, 100, {255, 255, 255, 255}, {255, 255, 255, 255})));
    auto* toast = toastNode->add<Toast>();
    toast->panel = panel;
    exporter->savedToast = toast;
    step();
    exporter->writeImageToDisk();
    ASSERT_TRUE(panel->activeSelf());
    exporter->writeImageToDisk();
    Ref<Picture> second = decode(galleryDir() + "/20240131235959 (2).png");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getPixel32(810, 720), Color32(0, 255, 0)) << "the template, not the toast";
    EXPECT_TRUE(panel->activeSelf()) << "the second save confirms too";
}

TEST_F(CaptureTest, AFailedSaveSaysSoInsteadOfConfirming) {
    auto* exporter = addExporter(addTemplate(0));
    Node* failedNode = makeNode("Failed");
    Node* panel = failedNode->createChild("Panel");
    auto* toast = failedNode->add<Toast>();
    toast->panel = panel;
    toast->label = panel->add<TextLabel>();
    toast->englishText = "Couldn't save the picture\n{}";
    exporter->failedToast = toast;
    // A file where the album folder should be.
    std::filesystem::create_directories(dataDir / "Pictures");
    std::ofstream(dataDir / "Pictures" / "Gramzel") << "not a folder";
    int completed = 0;
    exporter->catchCompleteEvent.listeners.push_back([&] { ++completed; });
    step();
    exporter->writeImageToDisk();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(Log::contains("Couldn't save the picture to the album Gramzel"));
    EXPECT_EQ(toast->label->text, "Couldn't save the picture\nThe file could not be written");
}

// The toast names the causes a person can act on, in the app's language.
TEST(SaveFailure, TheToastSaysWhyInBothLanguages) {
    struct Case {
        int code;
        const char* english;
        const char* polish;
    };
    const Case cases[] = {
        {ENOSPC, "The disk is full", "Brak miejsca na dysku"},
        {EROFS, "The disk is read-only", "Dysk jest tylko do odczytu"},
        {EACCES, "No permission to write there", "Brak uprawnień do zapisu"},
        {0, "The file could not be written", "Nie można zapisać pliku"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CatchImageFromScreenAndShare::saveFailureText(c.code, false), c.english);
        EXPECT_EQ(CatchImageFromScreenAndShare::saveFailureText(c.code, true), c.polish);
    }
}

TEST_F(CaptureTest, SharingOverwritesTheSharedFileAndOpensTheShareWithIt) {
    auto* templ = addTemplate(0);
    auto* exporter = addExporter(templ);
    step();
    exporter->writeImage();
    templ->setColor({0, 0, 0, 1});
    step();
    exporter->writeImage();

    const std::string path = (dataDir / "composition.png").string();
    auto* share = Services::recordingShare();
    ASSERT_EQ(share->calls.size(), 2u);
    EXPECT_EQ(share->calls[0].path, path);
    EXPECT_EQ(share->calls[1].path, path);
    Ref<Picture> png = decode(path);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->getPixel32(2, 2), Color32(0, 0, 0)) << "the second share replaced the first";

    exporter->imageName = "../outside.png";
    exporter->writeImage();
    EXPECT_EQ(share->calls.size(), 2u) << "a name that leaves the folder is refused";
    EXPECT_FALSE(std::filesystem::exists(dataDir.parent_path() / "outside.png"));
}

TEST_F(CaptureTest, StickersGoToTheirOwnAlbumAndStayAlive) {
    auto* exporter = addExporter(addTemplate(0));
    Ref<Picture> sticker = halves(8, 4, {1, 2, 3, 255}, {4, 5, 6, 128});
    exporter->writeStickerToDisk(sticker);
    ASSERT_TRUE(sticker) << "the given picture is not freed";
    const std::string path = galleryDir("GramzelStickers") + "/20240131235959.png";
    EXPECT_EQ(pngColourType(path), 6) << "a sticker keeps its transparency";
    Ref<Picture> png = decode(path);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->getPixel32(7, 0), Color32(4, 5, 6, 128));
}

TEST_F(CaptureTest, TheDeferredCaptureShowsTheClipOnItsDestinationAndCanRunAgain) {
    SpriteRenderer* templ = addTemplate(0);
    Node* place = makeNode("CaptureCamera", {0, 0, -10});
    place->add<Camera>()->isMain = false;
    auto* destination = makeNode("Preview")->add<SpriteRenderer>();
    auto* catcher = makeNode("Catch")->add<CatchImageFromScreen>();
    catcher->placeForCamera = place;
    catcher->backgroundImage = templ;
    catcher->destination = destination;
    int completed = 0;
    catcher->catchCompleteEvent.listeners.push_back([&] { ++completed; });
    step();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Log::clear();
        destination->setSprite(nullptr);
        catcher->catchImage();
        catcher->catchImage();
        EXPECT_EQ(Log::count("catch image"), 1u) << "one capture at a time";
        step();
        EXPECT_FALSE(destination->sprite) << "the render waits a frame";
        step(2);
        ASSERT_TRUE(destination->sprite);
        const Ref<Picture>& picture = destination->sprite->picture();
        EXPECT_EQ(picture->width(), 1620);
        EXPECT_EQ(picture->height(), 1440);
        EXPECT_EQ(picture->format(), PixelFormat::RGB8);
        EXPECT_EQ(picture->getPixel32(2, 2), Color32(255, 0, 0));
        EXPECT_TRUE(Log::contains("get texture"));
        EXPECT_EQ(completed, round + 1);
        EXPECT_FALSE(catcher->mapCamera);
        step();
        EXPECT_EQ(place->get<MapCameraBehaviour>(), nullptr);
        EXPECT_EQ(place->get<Camera>(), nullptr) << "the capture's camera goes with it";
    }
}

}  // namespace
}  // namespace gz::test
