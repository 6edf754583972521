// Capturing a camera's view offscreen at any size, render layers, and reading a render target back.

#include <gtest/gtest.h>

#include "platform/render/LayoutRect.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "support/EngineFixture.h"

namespace gz::test {
namespace {

class Capture : public EngineFixture {
protected:
    Capture() {
        // 100 x 100 pixels showing 10 x 10 world units.
        screenWidth = 100;
        screenHeight = 100;
    }
    Ref<Picture> solid(int w, int h, Color32 c) {
        Ref<Picture> p = Picture::create(w, h);
        p->setPixels32(std::vector<Color32>(static_cast<size_t>(w) * h, c));
        p->filter = FilterMode::Point;
        p->apply();
        return p;
    }
    SpriteRenderer* sprite(const Ref<Picture>& pic, const Vec3& pos, int layer = 0) {
        auto* r = makeNode("S", pos)->add<SpriteRenderer>();
        r->setSprite(Sprite::create(pic, Rect(0, 0, float(pic->width()), float(pic->height())), {0.5f, 0.5f}, 10));
        r->renderLayer = layer;
        return r;
    }
    Color32 screenAt(int x, int y) {  // from the bottom-left
        uint32_t v = renderer->frame()[size_t(renderer->frameHeight() - 1 - y) * renderer->frameWidth() + x];
        return unpremultiply(v);
    }
};

TEST_F(Capture, OffscreenViewAtOneAndAHalfScreensLeavesTheScreenToTheMainCamera) {
    Camera* camera = addCamera(5);
    camera->background = Color(0, 0, 0, 1);
    // Top-left only, so a flipped or mirrored read-back shows.
    SpriteRenderer* photo = sprite(solid(20, 10, {255, 0, 0, 255}), {-2, 3, 1});
    sprite(solid(4, 4, {0, 0, 255, 255}), {-2, 3, 0}, 1);  // a handle, for editing only
    step();
    const std::vector<uint32_t> screen = renderer->frame();

    Ref<Picture> shot = camera->capture(150, 150, 1u << 0);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 150);
    EXPECT_EQ(shot->height(), 150);
    // 15 pixels per unit: the photo spans x 30..59 and y 112.5..127.5 (from the bottom-left), no handle.
    EXPECT_EQ(shot->getPixel32(45, 120), Color32(255, 0, 0, 255));
    EXPECT_EQ(shot->getPixel32(30, 113), Color32(255, 0, 0, 255));
    EXPECT_EQ(shot->getPixel32(59, 126), Color32(255, 0, 0, 255));
    EXPECT_EQ(shot->getPixel32(29, 120), Color32(0, 0, 0, 255));
    EXPECT_EQ(shot->getPixel32(45, 128), Color32(0, 0, 0, 255));
    EXPECT_EQ(shot->getPixel32(45, 30), Color32(0, 0, 0, 255));
    // With every layer the handle is there.
    Ref<Picture> all = camera->capture(150, 150);
    EXPECT_EQ(all->getPixel32(45, 120), Color32(0, 0, 255, 255));

    EXPECT_EQ(renderer->frame(), screen);
    EXPECT_EQ(screenAt(30, 80), Color32(0, 0, 255, 255));
    photo->node()->transform.setLocalPosition({2, -3, 1});
    step();
    EXPECT_EQ(screenAt(70, 20), Color32(255, 0, 0, 255));
}

TEST_F(Capture, WindowsOfRowsAreThoseRowsOfTheWholeCapture) {
    // Turned and scaled layers (sampled through their maps) and turned text (its coverage taken into
    // the edge mask), captured whole and then window by window at the same size, in an order in
    // which each window overlaps rows an earlier one drew and rows it did not.
    Camera* camera = addCamera(5);
    camera->background = Color(0.1f, 0.1f, 0.2f, 1);
    Ref<Picture> photo = Picture::create(24, 18);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 24; ++x) photo->setPixel32(x, y, Color32(uint8_t(x * 10), uint8_t(y * 14), 90, 255));
    photo->apply();
    SpriteRenderer* turned = sprite(photo, {-1, 1, 2});
    turned->node()->transform.setLocalAngleZ(25);
    turned->node()->transform.setLocalScale({2.5f, 2.5f, 1});
    turned->setColor(Color(1, 0.6f, 0.8f, 0.9f));
    Node* label = makeNode("Label", {1, -2, 1});
    label->transform.setLocalAngleZ(-15);
    label->transform.setLocalScale({0.05f, 0.05f, 1});
    label->add<LayoutRect>()->setSize({120, 30});
    label->add<TextLabel>()->text = "Rows";
    step();

    const std::pair<int, int> windows[] = {{0, 60}, {40, 110}, {90, 60}, {0, 60}, {20, 100}};
    std::vector<Ref<Picture>> shots;
    for (const auto& [first, count] : windows) shots.push_back(camera->captureRows(150, 150, first, count));
    renderer->compositor().forget();
    const Ref<Picture> whole = camera->capture(150, 150);
    ASSERT_TRUE(whole);
    for (size_t i = 0; i < std::size(windows); ++i) {
        const auto& [first, count] = windows[i];
        const Ref<Picture>& rows = shots[i];
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->height(), count);
        size_t differing = 0;
        // Frame rows count from the top, picture rows from the bottom.
        for (int y = first; y < first + count; ++y)
            for (int x = 0; x < 150; ++x)
                differing += !(rows->getPixel32(x, count - 1 - (y - first)) == whole->getPixel32(x, 149 - y));
        EXPECT_EQ(differing, 0u) << "rows " << first << " to " << first + count;
    }
}

TEST_F(Capture, SceneFilesSetLayersAndTheCameraDrawsOnlyItsOwn) {
    loadScene("render/layers");
    step();
    Camera* camera = Camera::main();
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->layerMask, 0b101u);
    // The blue handle on layer 1 lies nearer but is not drawn; the red photo shows.
    Color32 centre = screenAt(50, 50);
    EXPECT_GT(centre.r, 200);
    EXPECT_EQ(centre.b, 0);
}

TEST_F(Capture, RenderTargetReadsBackRowsTheRightWayUp) {
    Camera* camera = addCamera(5);
    camera->background = Color(0, 0, 0, 1);
    sprite(solid(100, 20, {0, 255, 0, 255}), {0, 4, 0});  // the top fifth of the view
    Ref<RenderTarget> target = RenderTarget::create(100, 100);
    camera->targetTexture = target;
    camera->render();
    camera->targetTexture = nullptr;
    Ref<Picture> pic = Picture::create(100, 40);
    // The area from the lower-left (0, 60), 100 x 40, lands at the picture's origin.
    target->readPixels(*pic, Rect(0, 60, 100, 40), 0, 0);
    for (int y : {0, 19}) EXPECT_EQ(pic->getPixel32(50, y), Color32(0, 0, 0, 255)) << y;
    for (int y : {20, 39}) EXPECT_EQ(pic->getPixel32(50, y), Color32(0, 255, 0, 255)) << y;
}

}  // namespace
}  // namespace gz::test
