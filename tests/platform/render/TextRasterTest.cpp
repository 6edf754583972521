// Text laid straight into pictures: the same ink as the renderer's labels, opacity over every pixel
// format, and only the changed rectangle applied.

#include "platform/render/TextRaster.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/LayoutRect.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextLabel.h"
#include "support/EngineFixture.h"

namespace gz::test {
namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Ref<Picture> filled(int w, int h, PixelFormat format, Color32 c) {
    Ref<Picture> p = Picture::create(w, h, format);
    p->setPixels32(std::vector<Color32>(size_t(w) * h, c));
    p->apply();
    return p;
}

TextLayoutOptions box(float w, float h, float size) {
    TextLayoutOptions o;
    o.sizePx = size;
    o.boxWidth = w;
    o.boxHeight = h;
    return o;
}

class TextRaster : public EngineFixture {
protected:
    TextRaster() {
        screenWidth = 100;
        screenHeight = 100;
    }
    void SetUp() override {
        EngineFixture::SetUp();
        font = Font::load(kFontPath);
        ASSERT_TRUE(font);
    }
    Ref<Font> font;
};

TEST_F(TextRaster, LabelInkMatchesTheRenderedLabel) {
    Camera* camera = addCamera(5);
    camera->background = Color(0, 0, 0, 1);
    Node* n = makeNode("T", {0, 1, 0});
    n->transform.setLocalScale({0.1f, 0.1f, 1});  // 1 local unit = 1 screen pixel
    n->add<LayoutRect>()->setSize({60, 30});
    auto* label = n->add<TextLabel>();
    label->text = "Ag8";
    label->fontSize = 22;
    label->color = Color(1, 0.5f, 0, 1);
    label->alignment = TextLabel::HAlign::Center;
    label->verticalAlignment = TextLabel::VAlign::Middle;
    renderer->renderFrame(*engine);
    Ref<Picture> screen = renderer->frameAsPicture();

    // The label's box is centred on world (0, 1): screen pixel (50, 60).
    Ref<Picture> picture = filled(100, 100, PixelFormat::RGBA8, {0, 0, 0, 255});
    const PixelRect changed = drawTextLabel(*picture, *label, {50, 60}, 1);
    ASSERT_FALSE(changed.empty());
    int ink = 0, worst = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const Color32 a = screen->getPixel32(x, y), b = picture->getPixel32(x, y);
            ink += b.r > 0;
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    }
    EXPECT_GT(ink, 60);
    EXPECT_LE(worst, 1);
}

TEST_F(TextRaster, OpacityLaysOverEveryFormat) {
    // A full-height bar glyph, so that some pixels are fully covered.
    struct Case {
        PixelFormat format;
        Color32 below;
        Color32 fullyCovered;  // where the ink's coverage is 255
    };
    const Case cases[] = {
        {PixelFormat::RGBA8, {0, 0, 0, 0}, {200, 40, 0, 128}},       // colour kept, alpha = opacity
        {PixelFormat::RGBA8, {0, 0, 255, 255}, {100, 20, 127, 255}},  // half over opaque blue
        {PixelFormat::RGB8, {0, 0, 255, 255}, {100, 20, 127, 255}},
        {PixelFormat::A8, {255, 255, 255, 64}, {255, 255, 255, 160}},  // 0.5 + 0.25 * 0.5
    };
    for (const Case& c : cases) {
        Ref<Picture> p = filled(40, 40, c.format, c.below);
        const PixelRect changed = drawText(*p, *font, "\u2588", box(40, 40, 30), Color(200 / 255.0f, 40 / 255.0f, 0, 0.5f),
                                           {0, 40});
        ASSERT_FALSE(changed.empty());
        const Color32 untouched = filled(1, 1, c.format, c.below)->getPixel32(0, 0);
        int full = 0, outsideChanged = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const Color32 v = p->getPixel32(x, y);
                const bool inside = x >= changed.x && x < changed.xMax() && y >= changed.y && y < changed.yMax();
                outsideChanged += !inside && v != untouched;
                full += v == c.fullyCovered;
            }
        }
        EXPECT_GT(full, 100) << int(c.format);
        EXPECT_EQ(outsideChanged, 0) << int(c.format);
        // The renderer's copy shows the ink: equal to a whole apply of the same pixels.
        const std::vector<uint32_t> partial = p->premultiplied();
        p->apply();
        EXPECT_EQ(partial, p->premultiplied()) << int(c.format);
    }
}

TEST_F(TextRaster, BoxCornerCountsFromTheTopAndInkOutsideIsClipped) {
    // Top-aligned text in a box at the picture's top-left corner inks the upper rows only.
    Ref<Picture> p = filled(60, 60, PixelFormat::RGB8, {255, 255, 255, 255});
    const PixelRect changed = drawText(*p, *font, "Hx", box(60, 20, 16), Color(0, 0, 0, 1), {0, 60});
    ASSERT_FALSE(changed.empty());
    EXPECT_GE(changed.y, 40);
    EXPECT_LE(changed.yMax(), 60);
    int dark = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = 40; y < 60; ++y) dark += p->getPixel32(x, y).r < 128;
    EXPECT_GT(dark, 20);

    // Ink half beyond the right and bottom edges is drawn where it lands; none lands: nothing.
    Ref<Picture> q = filled(20, 20, PixelFormat::RGBA8, {0, 0, 0, 0});
    const PixelRect edge = drawText(*q, *font, "MMMM", box(80, 20, 20), Color(1, 1, 1, 1), {10, 8});
    EXPECT_EQ(edge.intersected(q->bounds()), edge);
    EXPECT_FALSE(edge.empty());
    EXPECT_TRUE(drawText(*q, *font, "M", box(20, 20, 20), Color(1, 1, 1, 1), {500, 8}).empty());
    EXPECT_TRUE(drawText(*q, *font, "M", box(20, 20, 20), Color(1, 1, 1, 0), {0, 20}).empty());
}

}  // namespace
}  // namespace gz::test
