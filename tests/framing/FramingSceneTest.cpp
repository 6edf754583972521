#include "FramingFixture.h"
#include "platform/input/BoxCollider.h"
#include "platform/io/Assets.h"
#include "store/Manager.h"
#include "support/Found.h"
#include "toolkit/VelMenuItem.h"
#include "toolkit/VelSlider.h"

namespace gz::test {

// The framing screen as the app loads it, with a capture seeded in the project store.
// 540 x 960, orthographic size 5: the visible width is 5.625; the frame is 4.4 on its longer side,
// centred at (0, 0.8).
class FramingSceneTest : public EngineFixture {
protected:
    Manager& store() { return *static_cast<Manager*>(AppObjects::find("Manager")); }
    void open(const Ref<Picture>& capture) {
        store().setCameraCaptureTexture(capture);
        loadScene("Framing");
        step(2);
    }
    // A miss fails the test with the path (see support/Found.h).
    Node* find(const std::string& path) { return &found(scene().find(path), "node \"" + path + "\""); }
    SpriteRenderer* photo() { return &found(find("Photo")->get<SpriteRenderer>(), "the photo's renderer"); }
    AdjustFrame* frame() { return &found(find("Frame")->get<AdjustFrame>(), "the AdjustFrame"); }
    void tapNode(const std::string& path) { shell->tapWorld(find(path)->transform.position().xy()); }
    // The hints of a first visit close on any tap.
    void closeHints() {
        shell->tap({270, 940});
        step();
    }
    Color32 screenPixel(const Vec2& world) {
        step();
        Ref<Picture> shot = shell->grabFrame();
        const Vec2 s = shell->worldToScreen(world);
        return shot->getPixel32(static_cast<int>(s.x), static_cast<int>(s.y));
    }
};

// The ratio row shows all nine ratios wherever each still gets 44 points of it (a desktop window of
// any shape, a phone drawn at one pixel a point), and the last one is a tap away; where the row is
// too short for that (a phone at three pixels a point) the entries keep their size and the row
// scrolls.
TEST_F(FramingSceneTest, TheRatioRowShowsAllNineWhereEachKeeps44Points) {
    struct Case {
        int width, height;
        float pixelsPerPoint;
        bool allNine;
    };
    const std::vector<Case> cases = {
        {540, 960, 1, true},   {720, 1600, 1, true},  {1280, 800, 1, true},
        {1920, 1080, 1, true}, {2560, 1600, 2, true}, {1080, 1920, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.pixelsPerPoint));
        screenWidth = c.width;
        screenHeight = c.height;
        maxViewAspect = kPhoneViewAspect;
        relaunch();
        engine->setPixelsPerPoint(c.pixelsPerPoint);
        open(tracerPicture(300, 200));
        shell->tap({c.width / 2.0f, c.height - 4.0f});  // closes the hints of a first visit, on the title
        step();
        const Bounds row = find("Ratios")->get<BoxCollider>()->bounds();
        float previous = 0;
        for (size_t i = 0; i < 9; ++i) {
            const PromisedRatio& r = kPromisedRatios[i];
            SCOPED_TRACE(r.id);
            Node* tile = find(std::string("Ratios/Container/") + r.id);
            const Bounds b = tile->get<SpriteRenderer>()->bounds();
            const bool shown = b.min().x >= row.min().x - 1e-3f && b.max().x <= row.max().x + 1e-3f;
            if (c.allNine) {
                EXPECT_TRUE(shown);
                const float x = shell->worldToScreen(b.center.xy()).x / c.pixelsPerPoint;
                if (i > 0) {
                    EXPECT_GE(x - previous, 44.0f) << "points from the previous entry";
                }
                previous = x;
            } else {
                EXPECT_FLOAT_EQ(tile->transform.localScale().x, 0.9f) << "entries keep their size";
            }
        }
        if (c.allNine) {
            tapNode("Ratios/Container/9:16");
            step();
            EXPECT_EQ(frame()->getAdjustType(), AdjustType::a9t16);
        } else {
            const Bounds last = find("Ratios/Container/9:16")->get<SpriteRenderer>()->bounds();
            EXPECT_GT(last.max().x, row.max().x) << "the row scrolls to the last entry";
        }
    }

    // The phone's screen (the last case), its row scrolled to the end, becomes a desktop window and
    // back, without a new visit.
    Node* last = find("Ratios/Container/9:16");
    const Vec2 rowAt = find("Ratios")->transform.position().xy();
    shell->dragWorld(rowAt + Vec2{1.5f, 0}, rowAt - Vec2{2.5f, 0}, 10);
    step();
    ASSERT_LT(find("Ratios/Container")->transform.localPosition().x, -0.1f) << "the row scrolled";
    auto lastShown = [&] {
        return last->get<SpriteRenderer>()->bounds().max().x <= find("Ratios")->get<BoxCollider>()->bounds().max().x;
    };
    engine->setPixelsPerPoint(1);
    engine->setScreenSize(1280, 800);
    step(2);
    EXPECT_TRUE(lastShown()) << "in the window";
    engine->setPixelsPerPoint(3);
    engine->setScreenSize(1080, 1920);
    step(2);
    EXPECT_FALSE(lastShown()) << "back on the phone";
    EXPECT_FLOAT_EQ(last->transform.localScale().x, 0.9f);
}

TEST_F(FramingSceneTest, OpensWithThePhotoFittedToTheViewAndBothHintsShownOnlyOnTheFirstVisit) {
    open(tracerPicture(300, 200));
    const Vec2 shown = photo()->bounds().size.xy();
    EXPECT_FLOAT_EQ(shown.x, 6.6f) << "fitted to the view's width, then widened to cover the square frame's height";
    EXPECT_FLOAT_EQ(shown.y, 4.4f);
    EXPECT_EQ(photo()->transform().position().xy(), (Vec2{0, 0.8f}));
    EXPECT_TRUE(find("HintFrame")->activeSelf());
    EXPECT_TRUE(find("HintAdjust")->activeSelf());

    closeHints();
    EXPECT_FALSE(find("HintFrame")->activeSelf());
    EXPECT_FALSE(find("HintAdjust")->activeSelf());
    EXPECT_EQ(photo()->transform().position().xy(), (Vec2{0, 0.8f})) << "the closing tap does not move the photo";

    loadScene("Framing");
    step();
    EXPECT_FALSE(find("HintFrame")->activeSelf());
    EXPECT_FALSE(find("HintAdjust")->activeSelf());
}

TEST_F(FramingSceneTest, ARatioPickedInTheMenuIsMarkedAndConfirmStoresItsCropAndOpensTheCutOut) {
    Ref<Picture> capture = tracerPicture(200, 200);
    open(capture);
    closeHints();
    tapNode("Ratios/Container/4:3");
    step();
    EXPECT_EQ(frame()->getAdjustType(), AdjustType::a4t3);
    auto entry = [&](const char* id) { return find(std::string("Ratios/Container/") + id)->get<VelMenuItem>(); };
    EXPECT_EQ(entry("4:3")->sprite(), entry("4:3")->selectedSprite) << "the chosen entry is marked";
    EXPECT_NE(entry("1:1")->sprite(), entry("1:1")->selectedSprite) << "the previous choice is not";

    tapNode("Confirm");
    // 4.4 x 3.3 of a photo shown 5.625 x 5.625, the frame's lower left 0.6125 and 1.1625 inside it.
    Ref<Picture> crop = store().getCameraCaptureTexture();
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->width(), 156);
    EXPECT_EQ(crop->height(), 117);
    EXPECT_EQ(crop->getPixel32(0, 0), tracerCode(21, 41));
    EXPECT_EQ(crop->getPixel32(155, 116), tracerCode(176, 157));
    EXPECT_EQ(store().getFramingPhoto(), capture) << "the whole photo stays for framing again";
    step();
    EXPECT_EQ(scene().name, "CutOut");
    SpriteRenderer* shown = find("PhotoArea/Photo")->get<SpriteRenderer>();
    ASSERT_TRUE(shown->sprite);
    EXPECT_EQ(shown->sprite->picture(), crop) << "the next screen shows the crop";
}

TEST_F(FramingSceneTest, TheVeilDimsThePhotoOutsideTheFrameButLeavesItVisible) {
    Ref<Picture> capture = Picture::create(300, 200);
    capture->setPixels32(std::vector<Color32>(300 * 200, Color32{200, 120, 60, 255}));
    capture->apply();
    open(capture);
    closeHints();
    const Color32 inside = screenPixel({0, 0.8f});
    const Color32 outside = screenPixel({2.6f, 0.8f});  // on the photo, right of the frame
    const Color32 bare = screenPixel({0, 3.6f});        // above the photo
    EXPECT_GE(inside.r, 195);
    EXPECT_LE(inside.g, 125);
    EXPECT_LT(outside.r, inside.r / 2) << "clearly dimmed";
    EXPECT_GT(outside.r, bare.r + 30) << "but the photo still shows through";
}

// Wheel, arrow keys and slider are one zoom: each moves the slider's handle, the slider goes on
// from where the others left the photo, and zooming out ends with the photo covering the frame
// and the handle at the slider's left end.
TEST_F(FramingSceneTest, WheelKeysAndSliderAreOneZoom) {
    open(tracerPicture(300, 300));
    closeHints();
    auto* slider = find("Zoom/Slider")->get<VelSlider>();
    const float start = photo()->transform().localScale().x;
    EXPECT_FLOAT_EQ(slider->percent, 0);

    auto wheel = [&](float notches) { shell->input().pinch(notches * kPinchPixelsPerWheelNotch, {270, 600}); };
    wheel(2);
    step(2);  // the slider follows in the next frame, once the frame has clamped the zoom
    const float wheeled = photo()->transform().localScale().x;
    ASSERT_GT(wheeled, start);
    EXPECT_NEAR(slider->percent, (wheeled / start - 1) / 5, 1e-4f) << "the wheel moved the slider";

    shell->key(Key::Up);
    step();
    const float keyed = photo()->transform().localScale().x;
    EXPECT_GT(keyed, wheeled);
    EXPECT_NEAR(slider->percent, (keyed / start - 1) / 5, 1e-4f) << "the key moved the slider";

    slider->setPercent(slider->percent + 0.1f);
    step();
    EXPECT_NEAR(photo()->transform().localScale().x, keyed + 0.5f * start, 1e-3f) << "the slider goes on from there";

    for (int i = 0; i < 40; ++i) {
        wheel(-1);
        step();
    }
    step();
    step();
    EXPECT_NEAR(photo()->bounds().size.x, 4.4f, 1e-3f) << "out as far as the photo still covers the frame";
    EXPECT_NEAR(slider->percent, 0, 1e-4f);
}

// However far the photo is zoomed, it is drawn only between the title and the zoom row.
TEST_F(FramingSceneTest, TheZoomedPhotoStaysOffTheTitleAndTheControls) {
    open(tracerPicture(300, 300));
    closeHints();
    const Color32 titleBand = screenPixel({-2.5f, 4.2f});
    const Color32 zoomBand = screenPixel({-2.5f, -1.8f});
    find("Zoom/Slider")->get<VelSlider>()->setPercent(1);
    step(2);
    EXPECT_EQ(screenPixel({-2.5f, 4.2f}), titleBand);
    EXPECT_EQ(screenPixel({-2.5f, -1.8f}), zoomBand);
    EXPECT_NE(screenPixel({-2.5f, 3.7f}), titleBand) << "the photo fills the view under the title";
}

TEST_F(FramingSceneTest, APinchMovesTheZoomSliderAlongAndTheSliderTakesOverFromThere) {
    open(tracerPicture(300, 200));
    closeHints();
    auto* slider = find("Zoom/Slider")->get<VelSlider>();
    const float fitted = photo()->bounds().size.y;
    const Vec2 c = shell->worldToScreen({0, 0.8f});
    shell->input().touchBegin(0, c - Vec2{50, 0});
    shell->input().touchBegin(1, c + Vec2{50, 0});
    step();
    for (int i = 1; i <= 4; ++i) {
        shell->input().touchMove(0, c - Vec2{50.0f + 12.5f * i, 0});
        shell->input().touchMove(1, c + Vec2{50.0f + 12.5f * i, 0});
        step();
    }
    shell->input().touchEnd(0, c), shell->input().touchEnd(1, c);
    step(2);
    EXPECT_NEAR(photo()->bounds().size.y / fitted, 2, 1e-3f);
    EXPECT_NEAR(slider->percent, 0.2f, 1e-3f) << "twice the first scale is a fifth of the way to six times";

    slider->setPercent(0.4f);
    step();
    EXPECT_NEAR(photo()->bounds().size.y / fitted, 3, 1e-3f) << "the slider goes on from the pinch's zoom";
}

}  // namespace gz::test
