/*
 * Drives the picking of photos and stickers through a scripted plugin and checks what comes of it:
 * the capture in the store, the current scene, the sticker folder and the log. A test queues
 * answers in plugin().answers, or sends one later with answerNext, calls a method of the picker or
 * chooser, then runs frames through deliver, because nothing is handed over inside the call
 * itself. The chooser tests cover the step before that, where a finished cut-out or a missing
 * permission holds the request back. Towards the end the PictureSource screen is operated by taps
 * instead of direct calls.
 */
#include <filesystem>
#include <optional>

#include "acquisition/AcquisitionFixture.h"
#include "acquisition/CameraAndGalleryPicker.h"
#include "acquisition/ChoseUsgImageManagerForPopUp.h"
#include "acquisition/PermissionRequest.h"
#include "platform/input/BoxCollider.h"
#include "platform/io/SceneLoader.h"
#include "platform/services/CameraAndGalleryPlugin.h"
#include "platform/scene/SceneManager.h"

#include "platform/render/SpriteRenderer.h"

namespace gz::test {

// Both pointers belong to the scene loaded in SetUp. A test that loads the scene again has to look
// up the component it uses once more, or it would still address the one from the former scene.
class Picker : public AcquisitionFixture {
protected:
    void SetUp() override {
        AcquisitionFixture::SetUp();
        loadScene("acquisition/source");
        // A fatal failure here leaves SetUp before the lookups, and gtest then skips the test
        // body, so no test runs on null pointers.
        ASSERT_EQ(scene().name, "acquisition/source");
        picker = scene().find("Store")->get<CameraAndGalleryPicker>();
        chooser = scene().find("Store")->get<ChoseUsgImageManagerForPopUp>();
    }

    // The result of find is used unchecked, so the node must exist in the current scene.
    // activeSelf reads the node's own flag, unlike the activeInHierarchy used further down.
    bool active(const char* node) { return scene().find(node)->activeSelf(); }
    // The answer is delivered between frames; a scene change it asks for happens one frame later.
    void deliver() { step(2); }

    // Only builds the path. Tests rely on nothing being there until a sticker is written, and one
    // of them puts a plain file in its place.
    std::filesystem::path stickerFolder() const { return dataDir / "Naklejki"; }

    CameraAndGalleryPicker* picker = nullptr;
    ChoseUsgImageManagerForPopUp* chooser = nullptr;
};

TEST_F(Picker, TheTestScenesLoadWithoutFaults) {
    EXPECT_EQ(lintScenes(std::string(GRAMZEL_SOURCE_DIR) + "/tests/scenes/acquisition"), 0);
}

// Crosses both sources with three kinds of answer. The scene is loaded anew for every case because
// a photo ends in another scene and an unreadable file leaves a failure node switched on, which
// would spoil the cases after it.
TEST_F(Picker, CameraAndGalleryRoads) {
    enum class Answer { Photo, Cancel, Unreadable };
    struct Case {
        const char* what;
        bool camera;
        Answer answer;
    };
    const Case cases[] = {
        {"camera photo", true, Answer::Photo},           {"gallery photo", false, Answer::Photo},
        {"camera cancelled", true, Answer::Cancel},      {"gallery cancelled", false, Answer::Cancel},
        {"camera unreadable", true, Answer::Unreadable}, {"gallery unreadable", false, Answer::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        loadScene("acquisition/source");
        picker = scene().find("Store")->get<CameraAndGalleryPicker>();
        // The log and the recorded calls outlive a scene change, so they are emptied here; the
        // counts of exactly one further down depend on it.
        Log::clear();
        plugin().calls.clear();
        // A Ref turns false once its picture is destroyed, so this one shows later whether the
        // store got rid of the earlier capture or left it alone.
        Ref<Picture> earlier = tracer(4, 4);
        store().setCameraCaptureTexture(earlier);

        const std::string photo = writePng("photo.png", 30, 20);
        const std::string junk = writeFile("junk.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
        // Left empty for Cancel: an answer without a path is how the plugin reports that the user
        // backed out, while the unreadable case has a path to a file that is no image.
        std::optional<std::string> path;
        if (c.answer == Answer::Photo) path = photo;
        if (c.answer == Answer::Unreadable) path = junk;
        plugin().answers.push_back(path);

        c.camera ? picker->TakePicture() : picker->PickImage();
        // Guards the calls[0] reads below. A failed ASSERT leaves the whole test, so the remaining
        // cases are not run either.
        ASSERT_EQ(plugin().calls.size(), 1u);
        EXPECT_EQ(plugin().calls[0].camera, c.camera);
        if (c.camera) {
            EXPECT_EQ(plugin().calls[0].maxSize, 1024);
        } else {
            EXPECT_EQ(plugin().calls[0].title, "Select a PNG image");
            EXPECT_EQ(plugin().calls[0].mimeType, "image/png");
        }
        // The permission result is logged within the call, the path only after frames have run;
        // the two checks together pin down that order.
        EXPECT_TRUE(Log::contains("Permission result: Granted"));
        EXPECT_FALSE(Log::contains("Image path: ")) << "nothing is delivered before the next frame";
        EXPECT_EQ(store().getCameraCaptureTexture(), earlier.get()) << "only the answer changes the store";

        deliver();
        // For a cancelled pick the text sought shrinks to the bare prefix, so a cancel must leave
        // its one line in the log as well.
        EXPECT_EQ(Log::count("Image path: " + path.value_or("")), 1u);
        switch (c.answer) {
            case Answer::Photo: {
                EXPECT_EQ(scene().name, "acquisition/after");
                Ref<Picture> got = store().getCameraCaptureTexture();
                ASSERT_TRUE(got);
                EXPECT_EQ(got->width(), 30);
                EXPECT_EQ(got->getPixel32(5, 5), Color32(10, 200, 30, 255));
                EXPECT_FALSE(earlier) << "the old capture is destroyed";
                break;
            }
            // Backing out is not a failure: the user stays on the source screen, no failure node
            // appears and the earlier capture remains.
            case Answer::Cancel:
                EXPECT_EQ(scene().name, "acquisition/source");
                EXPECT_FALSE(active("CameraFailed"));
                EXPECT_FALSE(active("GalleryFailed"));
                EXPECT_FALSE(Log::contains("Couldn't load texture from "));
                EXPECT_EQ(store().getCameraCaptureTexture(), earlier.get());
                break;
            case Answer::Unreadable:
                EXPECT_EQ(scene().name, "acquisition/source");
                EXPECT_EQ(Log::count("Couldn't load texture from " + junk), 1u);
                // Exactly one of the two nodes may be on, the one for the road taken; with
                // c.camera true that is CameraFailed, and GalleryFailed has to stay off.
                EXPECT_EQ(active("CameraFailed"), c.camera);
                EXPECT_EQ(active("GalleryFailed"), !c.camera);
                // Checked before the comparison, which could otherwise pass with both sides empty.
                ASSERT_TRUE(earlier) << "the store is untouched";
                EXPECT_EQ(store().getCameraCaptureTexture(), earlier.get());
                break;
        }
    }
}

TEST_F(Picker, PhotosLandAtMostAtTheMaxSizeOnTheirLongerSide) {
    struct Case {
        int w, h;
        bool jpeg;
        int outW, outH;
    };
    // The longer side is brought to 1024 and the other follows: 1024 / 4000 = 0.256, and 3000 *
    // 0.256 = 768. The 300x200 photo is below the limit and must not be enlarged.
    const Case cases[] = {{4000, 3000, true, 1024, 768}, {3000, 4000, false, 768, 1024}, {300, 200, true, 300, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        loadScene("acquisition/source");
        picker = scene().find("Store")->get<CameraAndGalleryPicker>();
        const std::string path = c.jpeg ? writeJpeg("big.jpg", c.w, c.h) : writePng("big.png", c.w, c.h);
        plugin().answers.push_back(path);
        picker->PickImage();
        deliver();
        Ref<Picture> got = store().getCameraCaptureTexture();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->width(), c.outW);
        EXPECT_EQ(got->height(), c.outH);
        EXPECT_EQ(scene().name, "acquisition/after");
    }
}

// The limit is fixed when the request is made. The 400 pixel wide picture keeps its width although
// the limit drops to 100 before the answer comes; reading the field on delivery would give 100.
TEST_F(Picker, EachRequestKeepsTheMaxSizeOfItsOwnTime) {
    picker->PickImage();  // no scripted answer: stays pending
    picker->pickImageMaxSize = 100;
    plugin().answerNext(writePng("photo.png", 400, 200));
    deliver();
    Ref<Picture> got = store().getCameraCaptureTexture();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->width(), 400);
}

// The empty store and the log line carry this check, since acquisition/after is also where a
// delivered photo would have led.
TEST_F(Picker, AnAnswerForAScreenAlreadyLeftIsDropped) {
    picker->PickImage();
    loadScene("acquisition/after");
    plugin().answerNext(writePng("photo.png", 40, 20));
    deliver();
    EXPECT_FALSE(store().getCameraCaptureTexture());
    EXPECT_EQ(scene().name, "acquisition/after");
    EXPECT_TRUE(Log::contains("the screen that asked for it has closed"));
}

// A refusal produces no path at all, so it differs from a cancelled pick, which still logs the
// prefix "Image path: ".
TEST_F(Picker, ADeniedPermissionIsOnlyLogged) {
    plugin().cameraPermission = Permission::Denied;
    picker->TakePicture();
    deliver();
    EXPECT_TRUE(Log::contains("Permission result: Denied"));
    EXPECT_FALSE(Log::contains("Image path: "));
    EXPECT_EQ(scene().name, "acquisition/source");
}

// File names are no finer than one second, so two picks within it get the same name and the later
// one wins. The pictures differ in size and colour so that the survivor can be told apart.
TEST_F(Picker, TwoStickerPicksInOneSecondShareOneFile) {
    const std::string first = writePng("first.png", 2000, 1000, {255, 0, 0, 255});
    const std::string second = writePng("second.png", 64, 32, {0, 0, 255, 255});
    plugin().answers = {first, second};
    picker->PickSticker();
    picker->PickSticker();
    // Both requests are out before any answer is delivered; the answers are then handed out in the
    // order they were queued.
    ASSERT_EQ(plugin().calls.size(), 2u);
    EXPECT_EQ(plugin().calls[1].title, "Select a PNG image");
    deliver();

    const auto file = stickerFolder() / "20240131235959_00_0.png";
    ASSERT_TRUE(std::filesystem::exists(file));
    // One entry in the folder means that neither a second sticker nor a leftover helper file was
    // written.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(stickerFolder()), {}), 1);
    auto bytes = Services::current().files->readAllBytes(file.string());
    ASSERT_TRUE(bytes.ok());
    Ref<Picture> saved = Picture::decodePng(bytes.value());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width(), 64) << "the second pick overwrote the first";
    EXPECT_EQ(saved->getPixel32(0, 0), Color32(0, 0, 255, 255));
    EXPECT_EQ(scene().name, "acquisition/after");
    EXPECT_FALSE(store().getCameraCaptureTexture()) << "a sticker is not a photo";
}

// Stickers have a smaller limit than photos: 512 / 2000 = 0.256, and 1000 * 0.256 = 256. With the
// photo limit the width would have been 1024.
TEST_F(Picker, StickersAreShrunkToTheirOwnMaxSize) {
    plugin().answers = {writePng("wide.png", 2000, 1000)};
    picker->PickSticker();
    deliver();
    auto bytes = Services::current().files->readAllBytes((stickerFolder() / "20240131235959_00_0.png").string());
    ASSERT_TRUE(bytes.ok());
    Ref<Picture> saved = Picture::decodePng(bytes.value());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width(), 512);
    EXPECT_EQ(saved->height(), 256);
}

// A failed save is reported in the log alone. GalleryFailed stays off, as it goes with a picture
// that could not be read, and the user remains on the source screen.
TEST_F(Picker, AStickerThatCannotBeWrittenChangesNothing) {
    // A file where the folder should be: the folder cannot be made.
    writeFile("Naklejki", {'x'});
    plugin().answers = {writePng("sticker.png", 16, 16)};
    // Counted after the test file is written, so that a difference at the end can only come from
    // the pick.
    const size_t pictures = Resources::liveCount("Picture");
    picker->PickSticker();
    deliver();
    EXPECT_TRUE(Log::contains("Couldn't save the sticker to "));
    EXPECT_EQ(scene().name, "acquisition/source");
    EXPECT_FALSE(active("GalleryFailed"));
    // The file in the way must survive; a save that cleared the path for its folder would delete
    // something it did not create.
    EXPECT_TRUE(std::filesystem::is_regular_file(stickerFolder()));
    EXPECT_EQ(Resources::liveCount("Picture"), pictures) << "the loaded picture is not left behind";
}

// Decoding comes before any writing, so a file that is no image leads to the same node as a bad
// gallery photo and the sticker folder is not even created.
TEST_F(Picker, AnUnreadableStickerCancelsTheGallery) {
    const std::string junk = writeFile("junk.png", {1, 2, 3});
    plugin().answers = {junk};
    picker->PickSticker();
    deliver();
    EXPECT_EQ(Log::count("Couldn't load texture from " + junk), 1u);
    EXPECT_TRUE(active("GalleryFailed"));
    EXPECT_FALSE(std::filesystem::exists(stickerFolder()));
}

TEST_F(Picker, StickerNamesPadEveryField) {
    // std::tm counts years from 1900 and months from 0, so tm_mon = 2 is March and appears as 03.
    // Month, day, hour, minute and second all have one digit here, and a missing zero in any of
    // them would change the name.
    std::tm t{};
    t.tm_year = 2025 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 5;
    t.tm_min = 6;
    t.tm_sec = 7;
    EXPECT_EQ(CameraAndGalleryPicker::stickerFileName(t), "20250304050607_00_0.png");
}

// The chooser has to remember which source was chosen while the question is open, because popUpYes
// takes no argument. The test accepts once before any choice, then once for each source.
TEST_F(Picker, AFinishedCutOutAsksFirstAndTheAcceptGoesOnToTheChoice) {
    // With both permissions granted, no permission request stands between the accept and the
    // plugin call.
    permissions().granted = {PermissionRequest::kCameraPermission, PermissionRequest::kMediaPermission};

    chooser->popUpYes();
    EXPECT_TRUE(plugin().calls.empty()) << "no choice yet";
    EXPECT_FALSE(active("Confirm"));

    // A cut-out in the store is what makes the chooser ask; while that slot is empty, a choice
    // goes straight to the picker.
    store().setUsgImageTexture(tracer(2, 2));
    chooser->choseGallery();
    EXPECT_TRUE(active("Confirm"));
    EXPECT_TRUE(plugin().calls.empty());
    // Only the camera choice logs this text, which is why the count after choseCamera is one and
    // not two.
    EXPECT_FALSE(Log::contains("show popup"));
    chooser->popUpYes();
    ASSERT_EQ(plugin().calls.size(), 1u);
    EXPECT_FALSE(plugin().calls[0].camera);

    // Hidden by hand so that the next check proves choseCamera opened the question again, not that
    // it was still open from before.
    scene().find("Confirm")->setActive(false);
    chooser->choseCamera();
    EXPECT_TRUE(active("Confirm"));
    EXPECT_EQ(Log::count("show popup"), 1u);
    EXPECT_EQ(plugin().calls.size(), 1u);
    // The camera must be opened now; a chooser that still held the earlier choice would ask for
    // the gallery a second time.
    chooser->popUpYes();
    ASSERT_EQ(plugin().calls.size(), 2u);
    EXPECT_TRUE(plugin().calls[1].camera);
}

TEST_F(Picker, WithoutACutOutTheChoiceGoesStraightOn) {
    permissions().granted = {PermissionRequest::kCameraPermission, PermissionRequest::kMediaPermission};
    chooser->choseCamera();
    chooser->choseGallery();
    EXPECT_FALSE(active("Confirm"));
    ASSERT_EQ(plugin().calls.size(), 2u);
    EXPECT_TRUE(plugin().calls[0].camera);
    EXPECT_FALSE(plugin().calls[1].camera);
}

// A choice without its permission is spent on the request and not resumed once granted, so the
// user has to choose again. With grantOnRequest the request succeeds, yet no plugin call follows
// until choseCamera is called anew.
TEST_F(Picker, AMissingPermissionIsAskedForInsteadOfPicking) {
    permissions().grantOnRequest = true;
    chooser->choseGallery();
    chooser->choseCamera();
    EXPECT_TRUE(plugin().calls.empty());
    // The order matches the calls above: the gallery choice asks for storage access, the camera
    // choice for the camera.
    EXPECT_EQ(permissions().requests,
              (std::vector<std::string>{"android.permission.READ_EXTERNAL_STORAGE", "android.permission.CAMERA"}));
    chooser->choseCamera();
    ASSERT_EQ(plugin().calls.size(), 1u) << "granted now";
    EXPECT_TRUE(plugin().calls[0].camera);
}

// On the real picture source screen: a device without a camera or without a file chooser says so
// with a pop-up of its own; a cancelled choice shows nothing.
TEST_F(Picker, AMissingCameraOrChooserShowsItsOwnPopUpAndACancelNone) {
    struct Case {
        const char* what;
        const char* button;
        bool cameraMissing, chooserMissing;
        const char* shown;  // "" for none
    };
    const Case cases[] = {
        {"no camera", "Camera", true, false, "NoCamera"},
        {"no chooser", "Gallery", false, true, "NoChooser"},
        {"camera cancelled", "Camera", false, false, ""},
        {"gallery cancelled", "Gallery", false, false, ""},
    };
    permissions().granted = {PermissionRequest::kCameraPermission, PermissionRequest::kMediaPermission};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plugin().cameraMissing = c.cameraMissing;
        plugin().chooserMissing = c.chooserMissing;
        // Assigned rather than appended, so an answer left over from a case that never got as far
        // as asking cannot add up.
        plugin().answers = {std::nullopt};
        loadScene("PictureSource");
        // Tapping the centre of the button's collider goes through input handling, so the wiring
        // from button to picker in the scene is tested too.
        shell->tapWorld(scene().find(c.button)->get<BoxCollider>()->bounds().center.xy());
        step(3);
        // An empty c.shown equals none of the names, so a cancel requires all three to be hidden.
        // No case names LoadFailed, so it must be off throughout.
        for (const char* popUp : {"NoCamera", "NoChooser", "LoadFailed"})
            EXPECT_EQ(scene().find(popUp)->activeSelf(), std::string(c.shown) == popUp) << popUp;
        EXPECT_EQ(scene().name, "PictureSource");
    }
}

// For image types the given title is replaced by one listing the formats, with the last argument
// selecting Polish. Other types keep their title, and an empty one falls back to a general text.
TEST(ChooserTitle, NamesEveryFormatTheDesktopOffersInTheAppsLanguage) {
    EXPECT_EQ(desktopChooserTitle("Select a PNG image", "image/png"), "Select an image: PNG, JPEG, WebP, HEIC or AVIF");
    EXPECT_EQ(desktopChooserTitle("Select a PNG image", "image/png", true),
              "Wybierz obraz: PNG, JPEG, WebP, HEIC lub AVIF");
    EXPECT_EQ(desktopChooserTitle("Select a font", "font/ttf"), "Select a font");
    EXPECT_EQ(desktopChooserTitle("", "font/ttf", true), "Wybierz plik");
}

// A sample picture replaces a finished cut-out only after the same question camera and gallery
// ask; without a cut-out it goes straight on to the framing screen.
TEST_F(AcquisitionFixture, ASampleAsksBeforeReplacingAFinishedCutOut) {
    // An ASSERT inside a lambda returns from the lambda only, so after a failed tap the test goes
    // on and later checks may fail as a consequence.
    auto tapNode = [&](const std::string& path) {
        Node* n = scene().find(path);
        ASSERT_TRUE(n && n->activeInHierarchy()) << path;
        auto* c = n->get<BoxCollider>();
        // A node without a BoxCollider is tapped at the centre of its sprite instead, so it must
        // have a SpriteRenderer.
        shell->tapWorld(c ? c->bounds().center.xy() : n->get<SpriteRenderer>()->bounds().center.xy());
        step(2);
    };
    store().setUsgImageTexture(tracer(2, 2));
    loadScene("PictureSource");
    step(2);
    tapNode("Samples/Container/Cat");
    EXPECT_EQ(scene().name, "PictureSource");
    EXPECT_TRUE(scene().find("Confirm")->activeSelf()) << "asked first";
    EXPECT_FALSE(store().getCameraCaptureTexture()) << "nothing replaced yet";
    tapNode("Confirm/Yes");
    step(2);
    EXPECT_EQ(scene().name, "Framing");
    ASSERT_TRUE(store().getCameraCaptureTexture());

    // An empty Ref clears the slot, which brings back the state without a cut-out for the second
    // half.
    store().setUsgImageTexture({});
    loadScene("PictureSource");
    step(2);
    tapNode("Samples/Container/Teddy");
    step(2);
    EXPECT_EQ(scene().name, "Framing") << "no cut-out to lose: no question";
}

}  // namespace gz::test
