/*
 * Tests the live camera against synthetic feeds whose frames follow a known pattern, so pictures
 * can be compared pixel by pixel. WebCam plays a feed, shows it in an image element and hands a
 * snapshot to the store; the tests follow that path and check how the view is turned and scaled
 * along the way. Settings on Services::current() have to be made before the scene is loaded, since
 * the feed starts with it. The last test uses the LiveCamera screen for a machine that has no
 * camera.
 */
#include <cmath>

#include "acquisition/AcquisitionFixture.h"
#include "acquisition/WebCam.h"
#include "acquisition/WebCameraSceneDirector.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageElement.h"
#include "platform/render/LayoutRect.h"

namespace gz::test {

class WebCamTest : public AcquisitionFixture {
protected:
    // The platform is set before the scene loads because the view's turn depends on it from the
    // start. The pointers are valid only for the scene loaded last.
    void open(Platform platform = Platform::Desktop) {
        Services::current().app->setPlatform(platform);
        loadScene("acquisition/camera");
        cam = scene().find("Feed")->get<WebCam>();
        view = scene().find("View")->get<ImageElement>();
        // Ends open but not the calling test, which goes on with whatever was found.
        ASSERT_TRUE(cam && view && cam->feed());
    }
    // The view's turn in degrees, normalised to (-180, 180] through where it sends the x axis.
    float viewAngle() const {
        const Vec3 x = view->transform().rotation().rotate({1, 0, 0});
        return std::atan2(x.y, x.x) * kRadToDeg;
    }

    WebCam* cam = nullptr;
    ImageElement* view = nullptr;
};

TEST_F(WebCamTest, TheSnapshotShowsCamera0AsDeliveredAndCamera1HalfTurned) {
    for (int camera : {0, 1}) {
        SCOPED_TRACE("camera " + std::to_string(camera));
        // Opened anew for each camera, since a snapshot stops the feed and the previous turn ended
        // with one.
        open();
        if (camera == 1) cam->nextCamera();
        step(3);
        ASSERT_EQ(cam->feed()->deviceName(), "Test camera " + std::to_string(camera));
        cam->makeSnapshot();

        Ref<Picture> shot = store().getCameraCaptureTexture();
        ASSERT_TRUE(shot) << "catchImage hands the snapshot on";
        // The feed has stopped, so its picture still holds the very frame the snapshot was made
        // from.
        Ref<Picture> frame = cam->feed()->picture();
        const int w = frame->width(), h = frame->height();
        ASSERT_EQ(shot->width(), w);
        ASSERT_EQ(shot->height(), h);
        EXPECT_EQ(shot->format(), PixelFormat::RGB8);
        EXPECT_FALSE(cam->feed()->isPlaying()) << "a snapshot closes the camera";

        const auto shotPixels = shot->getPixels32();
        const auto feedPixels = frame->getPixels32();
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Half a turn mirrors both axes: with a 640x480 frame, snapshot pixel (0, 0) of
                // camera 1 comes from feed pixel (639, 479).
                const int fx = camera == 0 ? x : w - 1 - x;
                const int fy = camera == 0 ? y : h - 1 - y;
                // The counter moves only on a mismatch, and only the first three are reported one
                // by one; a wrong turn would otherwise print a line for nearly every pixel.
                if (shotPixels[x + y * w] != feedPixels[fx + fy * w] && wrong++ < 3)
                    ADD_FAILURE() << "snapshot (" << x << ", " << y << ")";
            }
        EXPECT_EQ(wrong, 0);
        // The blue channel tells the cameras apart, 0 for camera 0 and 128 for camera 1, so a
        // snapshot of the wrong feed is noticed even if its turn is right.
        EXPECT_EQ(shot->getPixel32(0, 0).b, camera * 128) << "the chosen camera's pattern";
    }
}

TEST_F(WebCamTest, TheFeedIsShownAndRefreshedEveryFrame) {
    open();
    auto* rect = view->node()->get<LayoutRect>();
    EXPECT_EQ(rect->size(), Vec2(640, 480));
    step();
    ASSERT_TRUE(view->texture);
    EXPECT_EQ(view->texture, cam->feed()->picture());
    const Color32 before = view->texture->getPixel32(0, 0);
    step();
    // The red value at a given pixel rises by one per frame. The cast makes the expected value
    // wrap from 255 to 0 just as the byte does.
    EXPECT_EQ(view->texture->getPixel32(0, 0).r, static_cast<uint8_t>(before.r + 1)) << "a new frame each frame";
    EXPECT_EQ(scene().find("Feed")->get<WebCameraSceneDirector>()->webCam(), cam);
    EXPECT_NEAR(viewAngle(), 0.0f, 1e-3) << "never turned off a phone";
}

TEST_F(WebCamTest, TheViewTakesTheFeedSizeWhenTheFirstFrameArrivesLate) {
    // Must come before open, which starts the feed. Three updates pass without a frame, and the
    // five steps below are enough to get beyond them.
    Services::current().syntheticSilentUpdates = 3;
    open();
    auto* rect = scene().find("View")->get<LayoutRect>();
    ASSERT_NE(rect, nullptr);
    // A feed without a frame reports width 0, so the size has to be taken over once a frame is
    // there and not when the feed starts.
    EXPECT_EQ(cam->feed()->width(), 0) << "no frame yet";
    const Vec2 before = rect->size();
    step(5);
    ASSERT_EQ(cam->feed()->width(), CameraFeed::kSyntheticWidth);
    EXPECT_EQ(rect->size(), Vec2(CameraFeed::kSyntheticWidth, CameraFeed::kSyntheticHeight)) << "was " << before.x;
}

TEST_F(WebCamTest, OnAPhoneTheSwitchAlternatesCamerasAndTurnsTheView) {
    open(Platform::Android);
    EXPECT_NEAR(viewAngle(), -90.0f, 1e-3);
    cam->nextCamera();
    EXPECT_EQ(cam->currentCamera, 1);
    EXPECT_EQ(cam->feed()->deviceName(), "Test camera 1");
    // A turn of -270 degrees points the same way as 90, which is the form viewAngle returns.
    EXPECT_NEAR(viewAngle(), 90.0f, 1e-3) << "-270 degrees";
    cam->nextCamera();
    EXPECT_EQ(cam->currentCamera, 0);
    EXPECT_EQ(cam->feed()->deviceName(), "Test camera 0");
    EXPECT_NEAR(viewAngle(), -90.0f, 1e-3);
}

// Switching the node off and on restarts the feed with camera 0 while currentCamera stays 1. The
// view is turned for the feed that plays, but the snapshot still follows currentCamera.
TEST_F(WebCamTest, ReactivationShowsTheFirstCameraButKeepsTheChoice) {
    open(Platform::Android);
    cam->nextCamera();
    Node* feedNode = scene().find("Feed");
    feedNode->setActive(false);
    feedNode->setActive(true);
    EXPECT_EQ(cam->feed()->deviceName(), "Test camera 0");
    EXPECT_TRUE(cam->feed()->isPlaying());
    EXPECT_EQ(cam->currentCamera, 1);
    EXPECT_NEAR(viewAngle(), -90.0f, 1e-3);

    // Lets the restarted feed deliver a frame before the snapshot is taken.
    step();
    cam->makeSnapshot();
    Ref<Picture> shot = store().getCameraCaptureTexture();
    ASSERT_TRUE(shot);
    const int w = shot->width(), h = shot->height();
    // Pixel (0, 0) matching the opposite corner of the feed is the half turn of camera 1, applied
    // to a picture from camera 0.
    EXPECT_EQ(shot->getPixel32(0, 0), cam->feed()->picture()->getPixel32(w - 1, h - 1))
        << "still turned as for camera 1";
}

TEST_F(WebCamTest, TheViewIsFittedUntilItMatchesTheVisibleArea) {
    open();
    // V is the visible height in world units, twice the orthographic size, and U the matching
    // width from the screen's proportions.
    const float V = 2.0f * Camera::main()->orthographicSize;
    const float U = V / static_cast<float>(engine->screenHeight()) * static_cast<float>(engine->screenWidth());
    const float w = 640, h = 480;
    struct Case {
        const char* what;
        Vec3 start;
        Vec3 expected;
    };
    const float widthFits = U / w;
    const float heightFits = V / h;
    // The scales are compared with == below, so the products must give U and V without any
    // rounding error; a screen size that breaks this is caught here and not in the cases.
    ASSERT_EQ(widthFits * w, U) << "pick a screen where the fitting scale is exact";
    ASSERT_EQ(heightFits * h, V);
    // At scale (1, 10) the view measures 640 by 4800, so it counts as too tall and is scaled to U
    // / 640. One matching side is enough to leave the view alone: the third case keeps its y scale
    // of 10 because its width fits.
    const Case cases[] = {
        // Too wide rather than too tall: the frame's width spans the visible height (turned on a phone).
        {"wider than tall", {1, 1, 1}, {V / w, V / w, 1}},
        {"taller than wide", {1, 10, 1}, {U / w, U / w, 1}},
        {"width already fits", {widthFits, 10, 1}, {widthFits, 10, 1}},
        {"height already fits", {1, heightFits, 1}, {1, heightFits, 1}},
    };
    Transform& t = view->transform();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The wrong scale is set before the frame runs, and the single step that follows must
        // correct it or leave it as it is.
        t.setLocalScale(c.start);
        step();
        EXPECT_EQ(t.localScale(), c.expected);
    }
}

// A machine without a camera gets no stand-in pattern to photograph: the live camera screen says
// there is no camera and hides the shutter.
TEST_F(AcquisitionFixture, WithoutACameraTheLiveCameraScreenSaysSoAndHasNoShutter) {
    Services::current().syntheticCameras = false;
    // Switching off the synthetic cameras leaves the real ones in the list, so a machine that has
    // one cannot show this state and the test is skipped.
    if (!Services::current().makeCameraFeed()->list().empty()) GTEST_SKIP() << "this machine has a camera";
    loadScene("LiveCamera");
    step(3);
    EXPECT_TRUE(scene().find("NoCamera")->activeInHierarchy());
    EXPECT_FALSE(scene().find("Bar/Shot")->activeInHierarchy());
    EXPECT_TRUE(scene().find("Bar/Back")->activeInHierarchy()) << "the way back stays";
}

}  // namespace gz::test
