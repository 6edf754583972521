// The cut-out, eraser and mask brush screens as the app loads them, on a capture seeded in code.
#include "cutout/CropPolygon.h"
#include "cutout/CutoutFixture.h"
#include "cutout/ImageCrop.h"
#include "cutout/ShadowCrop.h"
#include "platform/input/BoxCollider.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneManager.h"
#include "toolkit/VelSlider.h"

namespace gz::test {

class Screens : public CutoutFixture {
protected:
    void SetUp() override {
        CutoutFixture::SetUp();
        // The first-run hints of other screens are done; the eraser's is not.
        store().popUpData.popUpWelcomeComplete = store().popUpData.popUpWelcome2Complete = true;
        store().save();
        capture = tracer(400, 300, PixelFormat::RGB8);
        store().setCameraCaptureTexture(capture);
    }

    void open(const std::string& name) {
        loadScene(name);
        step(2);
        ASSERT_EQ(scene().name, name);
    }
    void tapNode(const std::string& path) {
        Node* n = scene().find(path);
        ASSERT_TRUE(n && n->activeInHierarchy()) << path;
        auto* c = n->get<BoxCollider>();
        ASSERT_TRUE(c) << path;
        shell->tapWorld(c->bounds().center.xy());
        step(2);
    }
    Node* node(const std::string& path) { return scene().find(path); }

    Ref<Picture> capture;
};

TEST_F(Screens, TheCutOutShowsTheCaptureAndConfirmingOffersBothBrushes) {
    open("CutOut");
    auto* photo = node("PhotoArea/Photo")->get<SpriteRenderer>();
    ASSERT_TRUE(photo->sprite);
    EXPECT_EQ(photo->sprite->picture(), capture.get());
    auto* frame = node("FrameRoot/Frame")->get<CropPolygon>();
    EXPECT_TRUE(frame->isInit);
    // The frame starts inside the photo, and its handle on the frame's corner.
    const Bounds b = photo->bounds();
    EXPECT_LE(frame->size.x, b.size.x * 0.5f);
    EXPECT_LE(frame->size.y, b.size.y * 0.5f);
    const Vec3 c = frame->transform().position();
    const Vec3 h = node("Handle")->transform.position();
    EXPECT_NEAR(h.x, c.x + frame->size.x, 1e-4f);
    EXPECT_NEAR(h.y, c.y - frame->size.y, 1e-4f);

    EXPECT_FALSE(node("Choice")->activeSelf());
    tapNode("Confirm");
    Ref<Picture> cut = store().getBasePixels();
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->format(), PixelFormat::RGBA8);
    EXPECT_TRUE(node("Choice")->activeSelf());
    tapNode("Choice/Eraser");
    step();
    EXPECT_EQ(scene().name, "Eraser");
}

TEST_F(Screens, TheEraserHintShowsOnceAndBackKeepsTheCut) {
    open("CutOut");
    tapNode("Confirm");
    Ref<Picture> cut = store().getBasePixels();
    tapNode("Choice/Eraser");
    step(2);
    ASSERT_EQ(scene().name, "Eraser");
    EXPECT_TRUE(node("HintRubber")->activeSelf()) << "first visit";
    auto* brush = node("Work/Picture")->get<ImageCrop>();
    EXPECT_TRUE(brush->enabled());
    EXPECT_EQ(node("Work/Picture")->get<SpriteRenderer>()->sprite->picture(), cut.get());

    shell->key(Key::Back);
    step(2);
    ASSERT_EQ(scene().name, "CutOut");
    EXPECT_EQ(store().getBasePixels(), cut) << "back leaves the cut in the store";
    EXPECT_EQ(node("PhotoArea/Photo")->get<SpriteRenderer>()->sprite->picture(), capture.get());

    tapNode("Confirm");
    tapNode("Choice/Eraser");
    step(2);
    ASSERT_EQ(scene().name, "Eraser");
    EXPECT_FALSE(node("HintRubber")->activeSelf()) << "shown once";
}

TEST_F(Screens, RubbingTheEraserScreenAndConfirmingFillsThePhotoItem) {
    store().setBasePixels(tracer(200, 200));
    open("Eraser");
    Ref<Picture> cut = store().getBasePixels();
    auto* picture = node("Work/Picture")->get<SpriteRenderer>();
    const Vec2 centre = picture->bounds().center.xy();
    shell->tapWorld({9, 9});  // closes the hint
    step();
    shell->dragWorld(centre - Vec2{0.5f, 0}, centre + Vec2{0.5f, 0}, 6);
    step();
    EXPECT_EQ(cut->getPixel32(100, 100).a, 0) << "rubbed in place";

    tapNode("Confirm");
    step();
    Ref<Picture> item = store().getUsgImageTexture();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getPixel32(100, 100).a, 0);
    EXPECT_EQ(scene().name, "Workspace");
}

// The eraser's line does not depend on how fast the pointer moves: a stroke at 80 pixels a frame
// (more than a brush width) erases what one at 4 pixels a frame does, with no gaps between frames.
TEST_F(Screens, AFastEraserStrokeErasesTheSameLineAsASlowOne) {
    store().setBasePixels(tracer(200, 200));
    open("Eraser");
    Ref<Picture> cut = store().getBasePixels();
    auto* picture = node("Work/Picture")->get<SpriteRenderer>();
    shell->tapWorld({9, 9});  // closes the hint
    step();
    const Bounds b = picture->bounds();
    const Vec2 c = shell->worldToScreen(b.center.xy());
    const float pixelsPerPicturePixel = (shell->worldToScreen(b.max().xy()).x - shell->worldToScreen(b.min().xy()).x) / 200;
    // Two strokes 100 picture pixels long, 100 picture pixels apart, through whole pixel rows.
    const float half = 50 * pixelsPerPicturePixel, apart = 50 * pixelsPerPicturePixel;
    shell->drag(c + Vec2{-half, apart}, c + Vec2{half, apart}, static_cast<int>(2 * half / 4));
    shell->drag(c + Vec2{-half, -apart}, c + Vec2{half, -apart}, std::max(1, static_cast<int>(2 * half / 80)));
    step();
    // Per picture column across the middle of the strokes: the erased height of each line.
    auto erasedRows = [&](int x, int fromRow, int toRow) {
        int n = 0;
        for (int y = fromRow; y < toRow; ++y) n += cut->getPixel32(x, y).a < 128;
        return n;
    };
    for (int x = 60; x <= 140; ++x) {
        const int slow = erasedRows(x, 100, 200), fast = erasedRows(x, 0, 100);
        ASSERT_GT(fast, 0) << "a gap in the fast stroke at column " << x;
        EXPECT_NEAR(fast, slow, 2) << "column " << x;
    }
}

TEST_F(Screens, TheEraserSizeFollowsTheSliderAndTheBracketKeys) {
    store().setBasePixels(tracer(200, 200));
    open("Eraser");
    auto* brush = node("Work/Picture")->get<ImageCrop>();
    EXPECT_EQ(brush->diameter, 50) << "the slider starts at the brush's own size";
    shell->key(Key::BracketRight);
    step(2);
    EXPECT_EQ(brush->diameter, 60);
    shell->key(Key::BracketLeft);
    step();
    shell->key(Key::BracketLeft);
    step(2);
    EXPECT_EQ(brush->diameter, 40);
    EXPECT_FLOAT_EQ(node("Size/Slider")->get<VelSlider>()->percent, 0.2f);

    // The cursor ring is as wide as the brush reaches on screen.
    auto* picture = node("Work/Picture")->get<SpriteRenderer>();
    shell->input().pointerMove(shell->worldToScreen(picture->bounds().center.xy()));
    step();
    auto* ring = node("Cursor/Ring")->get<SpriteRenderer>();
    EXPECT_NEAR(ring->bounds().size.x, 40.0f * picture->bounds().size.x / 200.0f, 1e-3f);
    EXPECT_NEAR(ring->bounds().center.x, picture->bounds().center.x, 1e-3f);
    EXPECT_EQ(ring->color->a, 1);
    // Over the buttons, where a press would not rub, the ring hides.
    shell->input().pointerMove(shell->worldToScreen({0, -4.4f}));
    step();
    EXPECT_EQ(ring->color->a, 0);
}

TEST_F(Screens, TheMaskBrushScreenPaintsRubsAndConfirms) {
    store().setBasePixels(tracer(300, 300));
    open("MaskBrush");
    auto* brush = node("MaskBrush")->get<ShadowCrop>();
    ASSERT_TRUE(brush->transparent);
    EXPECT_FALSE(brush->rubber) << "a fresh mask starts in paint mode";
    const auto fresh = alphas(*brush->transparent);

    const Vec2 centre = brush->transparentImage->get<SpriteRenderer>()->bounds().center.xy();
    shell->dragWorld(centre, centre + Vec2{0.8f, 0.3f}, 6);
    step();
    EXPECT_NE(alphas(*brush->transparent), fresh) << "painted";

    tapNode("Modes/Move");
    const auto painted = alphas(*brush->transparent);
    shell->dragWorld(centre, centre - Vec2{0.5f, 0.5f}, 6);
    step();
    EXPECT_EQ(alphas(*brush->transparent), painted);
    EXPECT_NEAR(node("Cursor")->transform.position().x, centre.x - 0.5f, 1e-3f) << "a mouse moves it under the pointer";

    Ref<Picture> mask = brush->transparent;
    tapNode("Confirm");
    step();
    EXPECT_TRUE(store().getUsgImageTexture());
    EXPECT_EQ(store().getShadowMaskPixels(), mask) << "kept for the next visit";
    EXPECT_EQ(scene().name, "Workspace");
}

// On both brush screens two fingers zoom and pan the picture instead of painting, also when the
// second finger lands a few frames after the first; a finger that painted for a while before a second
// one joined keeps its stroke.
TEST_F(Screens, TwoFingersZoomAndPanTheBrushScreensWithoutPainting) {
    struct Case {
        const char* scene;
        const char* zoomed;  // the node that zooms
        int secondFingerAfter;  // frames the first finger is down alone (it paints while held)
        bool painted;
    };
    const std::vector<Case> cases = {
        {"Eraser", "Work", 0, false},     {"Eraser", "Work", 4, false},     {"Eraser", "Work", 30, true},
        {"MaskBrush", "MaskBrush", 0, false}, {"MaskBrush", "MaskBrush", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << ", second finger after " << c.secondFingerAfter << " frames");
        store().setBasePixels(tracer(200, 200));
        store().setShadowMaskPixels(Ref<Picture>());
        open(c.scene);
        shell->tapWorld({9, 9});  // closes a hint
        step();
        const bool eraser = std::string(c.scene) == "Eraser";
        auto pixels = [&] {
            return eraser ? alphas(*store().getBasePixels()) : alphas(*node("MaskBrush")->get<ShadowCrop>()->transparent);
        };
        const auto before = pixels();
        Node* view = node(c.zoomed);
        const float startScale = view->transform.localScale().x;

        const Vec2 mid = shell->worldToScreen(view->transform.position().xy());
        shell->input().touchBegin(0, mid - Vec2{60, 0});
        step();
        if (c.secondFingerAfter > 0) step(c.secondFingerAfter);
        shell->input().touchBegin(1, mid + Vec2{60, 0});
        step();
        for (int i = 1; i <= 10; ++i) {
            shell->input().touchMove(0, mid - Vec2{60.0f + 6 * i, -3.0f * i});
            shell->input().touchMove(1, mid + Vec2{60.0f + 6 * i, 3.0f * i});
            step();
        }
        shell->input().touchEnd(1, mid), shell->input().touchEnd(0, mid);
        step(2);
        EXPECT_NEAR(view->transform.localScale().x / startScale, 2, 1e-3f) << "spread from 120 to 240 pixels";
        const Vec2 middle = shell->worldToScreen(view->transform.position().xy());
        EXPECT_NEAR(middle.x, mid.x, 0.05f);
        EXPECT_NEAR(middle.y, mid.y + 30, 0.05f) << "the point between the fingers stays under them as they rise";
        if (c.painted) EXPECT_NE(pixels(), before);
        else EXPECT_EQ(pixels(), before);
    }
}

}  // namespace gz::test
