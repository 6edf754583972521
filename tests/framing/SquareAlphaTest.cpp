/*
 * Builds a photo, an AdjustFrame and a SquareAlpha veil, then compares the veil's painted alpha
 * with a window computed independently here. Ratio and opacity changes take effect in the next
 * frame, so the tests step before reading pixels. The picture's version number shows whether a
 * repaint took place.
 */
#include "FramingFixture.h"

namespace gz::test {

class SquareAlphaTest : public FramingFixture {
protected:
    void build(float total, float square) {
        photo = makePhoto(1000, 1000, 10, {0, 0.8f, 0});
        frame = makeFrame(photo, AdjustType::a1t1, {0, 0.8f, 0});
        frame->frameSize = {2.2f, 5};
        veil = makeNode("Veil", {0, 0, -0.5f})->add<SquareAlpha>();
        // The veil and the frame point at each other, and both links and the opacities are set
        // before the first step, so the first frame already has its final inputs.
        veil->frame = frame;
        veil->cropImage = frame->node();
        veil->totalOpacity = total;
        veil->squareOpacity = square;
        frame->squareAlpha = veil;
        step();
    }
    Ref<Picture> picture() const { return veil->getRenderer()->sprite->picture(); }

    // The window rule pixel by pixel on the 540 x 960 screen of 10 x 5.625 visible units: the frame's
    // half size 2.2 is 2.2 / 5.625 of the width in pixels, and the window's centre sits 0.8 / 10 of
    // the height above the middle (the frame node's y), in single precision.
    std::vector<uint8_t> expectedAlpha(float ax, float ay, float total, float square) const {
        const int wp = 540, hp = 960;
        const int cx = wp / 2;
        // Works out to 211.2 pixels, with `cy` at 76.8 + 480 = 556.8. Rows count upwards, so a
        // larger j is higher on the screen.
        const float crop = 2.2f / 5.625f * 540.0f;
        const float cy = 0.8f / 10.0f * static_cast<float>(hp) + static_cast<float>(hp / 2);
        const float hw = crop * ax, hh = crop * ay;
        std::vector<uint8_t> a(static_cast<size_t>(wp) * hp);
        for (int j = 0; j < hp; ++j)
            for (int k = 0; k < wp; ++k) {
                // Both edges are inclusive and compared without rounding. At 1:1 the columns run
                // from 58.8 to 481.2, so 59 to 481 are inside.
                const bool inside = cx - hw <= k && k <= cx + hw && cy - hh <= j && j <= cy + hh;
                a[static_cast<size_t>(j) * wp + k] = toByte(inside ? square : total);
            }
        return a;
    }
    std::vector<uint8_t> alpha() const {
        const auto& raw = picture()->raw();
        std::vector<uint8_t> a(raw.size() / 4);
        // Pixels are four bytes each with alpha last.
        for (size_t i = 0; i < a.size(); ++i) a[i] = raw[i * 4 + 3];
        return a;
    }

    SpriteRenderer* photo = nullptr;
    AdjustFrame* frame = nullptr;
    SquareAlpha* veil = nullptr;
};

TEST_F(SquareAlphaTest, TheVeilSpansTheScreenAndItsWindowMatchesThePixelRuleForEveryRatio) {
    build(0.66f, 0.1f);
    const Ref<Picture> p = picture();
    EXPECT_EQ(p->width(), 540);
    EXPECT_EQ(p->height(), 960);
    EXPECT_FLOAT_EQ(veil->getRenderer()->bounds().size.x, 5.625f) << "as wide as the visible area";
    EXPECT_FLOAT_EQ(veil->yPercent, 0.08f);
    for (const PromisedRatio& r : kPromisedRatios) {
        frame->setSelectedById(r.id);
        step();
        EXPECT_EQ(alpha(), expectedAlpha(r.ax, r.ay, 0.66f, 0.1f)) << r.id;
    }
    // Spot checks of the 1:1 window, s = 2.2 units = 211.2 pixels each way from (270, 556.8).
    frame->setSelectedById("1:1");
    step();
    auto a = [&](int x, int y) { return p->getPixel32(x, y).a; };
    EXPECT_EQ(a(58, 556), toByte(0.66f));
    EXPECT_EQ(a(59, 556), toByte(0.1f));
    EXPECT_EQ(a(481, 556), toByte(0.1f));
    EXPECT_EQ(a(482, 556), toByte(0.66f));
    // The lower edge is 556.8 - 211.2 = 345.6, so row 346 is the first one inside.
    EXPECT_EQ(a(270, 345), toByte(0.66f));
    EXPECT_EQ(a(270, 346), toByte(0.1f));
    EXPECT_EQ(p->getPixel32(270, 556).r, 255) << "the colour stays white; the scene tints it";
}

TEST_F(SquareAlphaTest, RepaintsOnlyWhenARatioOrAnOpacityChanges) {
    build(0.5f, 0);
    // The version is compared instead of the pixels because a repaint with identical values would
    // otherwise go unnoticed.
    const uint64_t first = picture()->version();
    step(3);
    EXPECT_EQ(picture()->version(), first) << "nothing changed, nothing painted";

    veil->totalOpacity = 1.7f;
    step();
    EXPECT_EQ(veil->totalOpacity, 1) << "opacities are clamped into 0..1";
    EXPECT_NE(picture()->version(), first);
    // The corner lies outside the window, so it shows the total opacity, clamped from 1.7 to 1 and
    // stored as 255.
    EXPECT_EQ(picture()->getPixel32(0, 0).a, 255);
    const uint64_t second = picture()->version();

    // The opacities stay as they are, so only the change from 1:1 can cause this repaint.
    frame->doAdjust4To5();
    step();
    EXPECT_NE(picture()->version(), second);
}

TEST_F(SquareAlphaTest, WithTheDefaultOpacitiesTheVeilIsOpaqueWhiteAndNeverRepainted) {
    build(1, 1);
    const uint64_t first = picture()->version();
    step(2);
    EXPECT_EQ(picture()->version(), first);
    const auto a = alpha();
    // With both opacities at 1 the window cannot be told from its surroundings, so every pixel
    // must be 255.
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](uint8_t v) { return v == 255; }));
}

}  // namespace gz::test
