// Rendering through the scene: sprite renderers, shaders by name, lines, labels, the input field,
// render targets and the band count, with expectations computed from the placement.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/BoxCollider.h"
#include "platform/input/PointerDispatch.h"
#include "platform/render/LayoutRect.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextInput.h"
#include "platform/render/TextLabel.h"
#include "support/EngineFixture.h"

namespace gz::test {
namespace {

// Sets up a known mapping from world units to pixels so that tests can work out by hand which
// pixel a piece of the scene lands on. A typical test builds nodes with sprite() and makeNode(),
// calls frame() to draw the whole scene, then reads single pixels of the returned picture. Two
// tests take another path: one renders the camera into its own target, the other compares the
// renderer's raw frame between two settings. Everything hangs on the camera and screen size set
// here, so changing either moves the expected coordinates throughout.
class SceneRender : public EngineFixture {
protected:
    // The size is set in the constructor because it has to be in place before SetUp() runs, where
    // the base fixture starts up. World (x, y) then lands on pixel (50 + 10x, 50 + 10y).
    SceneRender() {
        // 100 x 100 pixels showing 10 x 10 world units: 10 pixels per unit, origin at the centre.
        screenWidth = 100;
        screenHeight = 100;
    }
    void SetUp() override {
        EngineFixture::SetUp();
        // 5 is half the visible height in world units, so 10 units span the 100 rows.
        camera = addCamera(5);
        camera->background = Color(0, 0, 0, 1);
    }
    // Point filtering keeps the picture's edges hard, which lets tests compare exact colours.
    // apply() comes last, once the pixels and the filter are set.
    Ref<Picture> solid(int w, int h, Color32 c) {
        Ref<Picture> p = Picture::create(w, h);
        std::vector<Color32> px(static_cast<size_t>(w) * h, c);
        p->setPixels32(px);
        p->filter = FilterMode::Point;
        p->apply();
        return p;
    }
    // The pivot is the picture's middle, so pos is the sprite's centre. The default ppu equals the
    // screen's 10 pixels per unit, making one picture pixel one screen pixel; a smaller ppu
    // enlarges the sprite.
    SpriteRenderer* sprite(const std::string& name, const Ref<Picture>& pic, const Vec3& pos, float ppu = 10) {
        Node* n = makeNode(name, pos);
        auto* r = n->add<SpriteRenderer>();
        r->setSprite(Sprite::create(pic, Rect(0, 0, float(pic->width()), float(pic->height())), {0.5f, 0.5f}, ppu));
        return r;
    }
    // The frame as straight-alpha pixels, (x, y) from the bottom-left.
    Ref<Picture> frame() {
        renderer->renderFrame(*engine);
        // The previous frame's picture is destroyed here, so a reference kept from an earlier call
        // must not be read after calling frame() again.
        if (grabbed) grabbed->destroy();
        grabbed = renderer->frameAsPicture();
        return grabbed;
    }
    Camera* camera = nullptr;
    Ref<Picture> grabbed;
};

}  // namespace

TEST_F(SceneRender, OpaqueSpriteCoversExactlyItsPixelsAtOneToOne) {
    // 20 x 10 pixels at 10 px per unit = 2 x 1 units, centred at world (1, 2): pixels x 40..59, y 65..74.
    sprite("S", solid(20, 10, {255, 0, 0, 255}), {1, 2, 0});
    Ref<Picture> f = frame();
    int inside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // World x from 0 to 2 gives columns 50 up to but not including 70, and world y from
            // 1.5 to 2.5 gives rows 65 up to 75. The comparison below works both ways: a missing
            // pixel fails as surely as a stray one.
            bool expected = x >= 50 && x < 70 && y >= 65 && y < 75;
            Color32 c = f->getPixel32(x, y);
            ASSERT_EQ(c == Color32(255, 0, 0, 255), expected) << x << "," << y;
            inside += expected;
        }
    EXPECT_EQ(inside, 200);
}

TEST_F(SceneRender, TintOpacityAndMirror) {
    Ref<Picture> p = Picture::create(2, 1);
    p->setPixel32(0, 0, {255, 255, 255, 255});  // left: white
    p->setPixel32(1, 0, {0, 0, 255, 255});      // right: blue
    p->filter = FilterMode::Point;
    p->apply();
    auto* r = sprite("S", p, {0, 0, 0}, 0.2f);  // each pixel 5 units = 50 screen pixels
    // Tint and opacity multiply over black: green is 255 * 0.5 * 0.5 = 63.75, so 64, while red and
    // blue are 255 * 0.5 = 127.5, so 128. The blue half has no red or green to tint.
    r->setColor(Color(1, 0.5f, 1, 0.5f));
    Ref<Picture> f = frame();
    // White tinted to (1, 0.5, 1) at half opacity over black.
    EXPECT_EQ(f->getPixel32(25, 50), Color32(128, 64, 128, 255));
    EXPECT_EQ(f->getPixel32(75, 50), Color32(0, 0, 128, 255));
    r->setFlipX(true);
    f = frame();
    EXPECT_EQ(f->getPixel32(25, 50), Color32(0, 0, 128, 255));
    EXPECT_EQ(f->getPixel32(75, 50), Color32(128, 64, 128, 255));
}

TEST_F(SceneRender, RotatedSpriteBoundsAndHitTest) {
    auto* r = sprite("S", solid(40, 20, {0, 255, 0, 255}), {0, 0, 0});
    r->node()->transform.setLocalAngleZ(30);
    auto* box = r->node()->add<BoxCollider>();  // fits the sprite: 4 x 2 units
    EXPECT_EQ(box->size, Vec2(4, 2));
    // The bounds are the upright box around the turned quad: at 30 degrees about 4.46 x 3.73
    // units, against 4 x 2 unturned.
    Bounds b = r->bounds();
    float c = std::cos(30 * kDegToRad), s = std::sin(30 * kDegToRad);
    EXPECT_NEAR(b.size.x, 4 * c + 2 * s, 1e-4);
    EXPECT_NEAR(b.size.y, 4 * s + 2 * c, 1e-4);
    // Along the long axis it is hit, at the bounds' corner (outside the turned box) it is not (the
    // exact geometry: a press there may still reach it as a small target).
    EXPECT_EQ(engine->pointer().queryAll({1.9f * c, 1.9f * s}), std::vector<BoxCollider*>{box});
    // This point is about (2.18, 1.82). Turned back by 30 degrees its x is about 2.8, beyond the
    // half length of 2.
    EXPECT_TRUE(engine->pointer().queryAll({b.size.x / 2 - 0.05f, b.size.y / 2 - 0.05f}).empty());
    Ref<Picture> f = frame();
    EXPECT_EQ(f->getPixel32(50 + int(15 * c), 50 + int(15 * s)), Color32(0, 255, 0, 255));
    EXPECT_EQ(f->getPixel32(50, 50 + 18), Color32(0, 0, 0, 255));  // inside the bounds, outside the turned quad
}

TEST_F(SceneRender, BlendShadersByNameAgainstWhatLiesBeneath) {
    struct Case {
        const char* shader;
        Color32 expected;  // source (255, 128, 0) over backdrop (100, 100, 100), full opacity
    };
    // The branch is chosen by the backdrop b, not the source. Here b = 100 is below half, so
    // source 128 gives 2 * 128 * 100 / 255, about 100, and source 255 gives 200.
    auto overlay = [](int s, int b) {
        float sf = s / 255.0f, bf = b / 255.0f;
        float r = bf <= 0.5f ? 2 * sf * bf : 1 - 2 * (1 - sf) * (1 - bf);
        return static_cast<uint8_t>(std::lround(r * 255));
    };
    const Case cases[] = {
        {"Custom/Multiply", {100, 50, 0, 255}},
        {"Custom/Screen", {255, 178, 100, 255}},
        {"Custom/Overlay", {overlay(255, 100), overlay(128, 100), overlay(0, 100), 255}},
        {"No/Such/Shader", {255, 128, 0, 255}},
    };
    // A larger z lies farther away, so this backdrop is drawn before the sprite being blended.
    sprite("Back", solid(100, 100, {100, 100, 100, 255}), {0, 0, 1});
    auto* top = sprite("Top", solid(40, 40, {255, 128, 0, 255}), {0, 0, 0});
    for (auto& c : cases) {
        top->setShader(c.shader);
        Color32 got = frame()->getPixel32(50, 50);
        // One step of tolerance per channel leaves room for rounding in the blend.
        EXPECT_LE(std::abs(got.r - c.expected.r), 1) << c.shader;
        EXPECT_LE(std::abs(got.g - c.expected.g), 1) << c.shader;
        EXPECT_LE(std::abs(got.b - c.expected.b), 1) << c.shader;
    }
    EXPECT_EQ(Log::count("[engine] unknown shader \"No/Such/Shader\", drawing with Sprites/Default"), 1u);
    // Setting the same unknown name again must not add a second message: the loop above has
    // already logged it once.
    top->setShader("No/Such/Shader");
    EXPECT_EQ(Log::count("[engine] unknown shader \"No/Such/Shader\", drawing with Sprites/Default"), 1u);
}

TEST_F(SceneRender, TextShaderFillsTheSilhouetteWithTheTint) {
    Ref<Picture> p = Picture::create(2, 1);
    p->setPixel32(0, 0, {10, 200, 30, 255});  // opaque: filled
    p->setPixel32(1, 0, {10, 200, 30, 0});    // clear: untouched
    p->filter = FilterMode::Point;
    p->apply();
    auto* r = sprite("S", p, {0, 0, 0}, 0.2f);
    // With this shader the picture's own colour is ignored and its alpha alone shapes the result,
    // so (10, 200, 30) comes out as pure yellow.
    r->setShader("GUI/Text Shader");
    r->setColor(Color(1, 1, 0, 1));
    Ref<Picture> f = frame();
    EXPECT_EQ(f->getPixel32(25, 50), Color32(255, 255, 0, 255));
    EXPECT_EQ(f->getPixel32(75, 50), Color32(0, 0, 0, 255));
}

// Each step overturns the previous result by changing one stronger rule: depth beats tree order,
// then sorting order beats depth, although A is still nearer in the last step.
TEST_F(SceneRender, DrawOrderIsSortingOrderThenFarToNearThenTreeOrder) {
    auto* a = sprite("A", solid(10, 10, {255, 0, 0, 255}), {0, 0, 0});
    auto* b = sprite("B", solid(10, 10, {0, 255, 0, 255}), {0, 0, 0});
    EXPECT_EQ(frame()->getPixel32(50, 50), Color32(0, 255, 0, 255));  // same z: later in the tree on top
    a->node()->transform.setLocalPosition({0, 0, -1});
    EXPECT_EQ(frame()->getPixel32(50, 50), Color32(255, 0, 0, 255));  // nearer
    b->sortingOrder = 1;
    EXPECT_EQ(frame()->getPixel32(50, 50), Color32(0, 255, 0, 255));  // higher sorting order
}

TEST_F(SceneRender, LineCoversItsStroke) {
    Node* n = makeNode("L");
    auto* line = n->add<LineRenderer>();
    // The stroke covers columns 20 to 80 and rows 45 to 55. The samples at (22, 52) and (50, 58)
    // sit either side of its upper edge, and column 10 is well past its left end.
    line->positions = {{-3, 0, 0}, {3, 0, 0}};
    line->startWidth = line->endWidth = 1;  // 10 pixels
    line->startColor = line->endColor = Color(1, 1, 1, 1);
    Ref<Picture> f = frame();
    EXPECT_EQ(f->getPixel32(50, 50), Color32(255, 255, 255, 255));
    EXPECT_EQ(f->getPixel32(22, 52), Color32(255, 255, 255, 255));
    EXPECT_EQ(f->getPixel32(50, 58), Color32(0, 0, 0, 255));
    EXPECT_EQ(f->getPixel32(10, 50), Color32(0, 0, 0, 255));
}

TEST_F(SceneRender, LabelDrawsGlyphPixelsInsideItsRectangle) {
    Node* n = makeNode("T", {0, 1, 0});
    n->transform.setLocalScale({0.1f, 0.1f, 1});  // 1 local unit = 1 screen pixel
    n->add<LayoutRect>()->setSize({60, 30});
    auto* label = n->add<TextLabel>();
    label->text = "HH";
    label->fontSize = 24;
    label->color = Color(1, 0, 0, 1);
    label->alignment = TextLabel::HAlign::Center;
    label->verticalAlignment = TextLabel::VAlign::Middle;
    Ref<Picture> f = frame();
    int ink = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            Color32 c = f->getPixel32(x, y);
            if (c.r == 0) continue;
            // The rectangle is centred on pixel (50, 60), since the node is at world (0, 1). Its
            // 60 x 30 size gives columns 20 to 80 and rows 45 to 75.
            bool in = x >= 20 && x < 80 && y >= 45 && y < 75;
            (in ? ink : outside)++;
        }
    // A floor rather than an exact count. Faint edge pixels count as ink too, so even a slight
    // spill outside the rectangle fails the next check.
    EXPECT_GT(ink, 60);
    EXPECT_EQ(outside, 0);
}

TEST_F(SceneRender, TypingIntoAFocusedInputField) {
    Node* n = makeNode("Field");
    n->transform.setLocalScale({0.1f, 0.1f, 1});
    n->add<LayoutRect>()->setSize({60, 20});
    auto* label = n->add<TextLabel>();
    auto* field = n->add<TextInput>();
    Node* placeholder = n->createChild("Placeholder");
    field->placeholder = Ref<Node>(placeholder);
    step();
    EXPECT_TRUE(placeholder->activeSelf());
    shell->type("ignored");  // no focus yet
    EXPECT_EQ(field->text, "");
    shell->tap({50, 50});  // a press inside gives focus
    EXPECT_TRUE(field->focused());
    shell->type("Zażółć ");
    shell->type("gęś");
    // Backspace removes the whole last character, the two-byte "ś", and not one byte of it. Enter
    // then adds a line break and leaves the field focused.
    shell->key(Key::Backspace);
    shell->key(Key::Enter);
    EXPECT_EQ(field->text, "Zażółć gę\n");
    EXPECT_EQ(label->text, field->text);
    EXPECT_FALSE(placeholder->activeSelf());
    shell->tap({5, 5});  // a press elsewhere takes it away
    EXPECT_FALSE(field->focused());
    shell->type("x");
    EXPECT_EQ(field->text, "Zażółć gę\n");
}

TEST_F(SceneRender, RenderTargetOfOneAndAHalfScreensReadsBackThatSize) {
    sprite("S", solid(20, 20, {0, 0, 255, 255}), {0, 0, 0});
    Ref<RenderTarget> target = RenderTarget::create(150, 150);
    camera->targetTexture = target;
    // Draws this camera straight into its target, without renderFrame(). The target keeps its
    // pixels after being detached from the camera, so they can be read back afterwards.
    camera->render();
    camera->targetTexture = nullptr;
    Ref<Picture> pic = Picture::create(150, 150);
    target->readPixels(*pic, Rect(0, 0, 150, 150), 0, 0);
    EXPECT_EQ(pic->width(), 150);
    // 15 pixels per unit now: the 2-unit sprite covers 30 pixels around the centre.
    EXPECT_EQ(pic->getPixel32(75, 75), Color32(0, 0, 255, 255));
    // The sprite's left edge is at 75 - 15 = 60, so column 60 is its first column and 58 is
    // background.
    EXPECT_EQ(pic->getPixel32(60, 75), Color32(0, 0, 255, 255));
    EXPECT_EQ(pic->getPixel32(58, 75), Color32(0, 0, 0, 255));
}

// The scene mixes scaling, rotation, bilinear filtering, a blend that reads what lies beneath,
// text and a slanted line, so that a difference in any of these paths shows up.
TEST_F(SceneRender, BandCountDoesNotChangeTheBytes) {
    sprite("Back", solid(64, 64, {90, 120, 150, 255}), {0, 0, 2}, 6.4f);
    auto* s = sprite("Rot", solid(30, 30, {250, 20, 90, 200}), {0.3f, 0.7f, 1});
    s->node()->transform.setLocalAngleZ(30);
    s->sprite->picture()->filter = FilterMode::Bilinear;
    s->setShader("Custom/Overlay");
    Node* t = makeNode("T", {0, -2, 0});
    t->transform.setLocalScale({0.1f, 0.1f, 1});
    t->add<LayoutRect>()->setSize({80, 30});
    t->add<TextLabel>()->text = "Bands";
    auto* line = makeNode("L")->add<LineRenderer>();
    line->positions = {{-4, -4, 0}, {4, 3, 0}};
    renderer->bands = 1;
    renderer->renderFrame(*engine);
    // Held by value, so the second render cannot overwrite it. The comparison is exact, with no
    // rounding tolerance.
    std::vector<uint32_t> one = renderer->frame();
    renderer->bands = 8;
    renderer->renderFrame(*engine);
    EXPECT_EQ(renderer->frame(), one);
}

}  // namespace gz::test
