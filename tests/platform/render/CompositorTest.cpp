/*
 * Draws lists of DrawOps through a Compositor into 32-bit frames and checks the words that come
 * out. Expected values come from three places: arithmetic worked out beside the test, a second
 * drawing of the same ops by another route (other band counts, row windows, captures), and a newly
 * built Compositor that has nothing kept. Within a test one compositor serves the repeated
 * renders, so what it keeps from one call is in play in the next, and several tests depend on that
 * order. Frame rows count down from the top while picture rows count up from the bottom, which is
 * why the expected values flip y.
 */
#include "platform/render/Compositor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>

#include "platform/render/Font.h"

namespace gz {
namespace {

// The tests that draw text assert that this file loads, so on a machine without it they stop there
// instead of comparing frames without words.
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A tightly packed frame with row 0 at the top. Each word holds alpha in its top byte, then red,
// green and blue, with colour already multiplied by alpha. A new frame is all zeros.
struct Frame {
    int width, height;
    std::vector<uint32_t> pixels;
    Frame(int w, int h) : width(w), height(h), pixels(size_t(w) * h) {}
    // There is no bounds check, so callers keep x and y inside the frame. The size_t cast comes
    // before the multiplication so that the index is not computed in int.
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    // Premultiplied channels as floats.
    Color premul(int x, int y) const {
        // The channels are not divided by alpha: 0x80400000 gives red 64/255 and alpha 128/255,
        // not red at half strength made full again.
        uint32_t v = at(x, y);
        return {((v >> 16) & 0xff) / 255.0f, ((v >> 8) & 0xff) / 255.0f, (v & 0xff) / 255.0f, (v >> 24) / 255.0f};
    }
};

// Packs the straight colour without multiplying by alpha, so the result equals a frame word only
// when alpha is 255. The tests that compare with it use opaque pixels.
uint32_t argb(const Color32& c) { return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

// The last two members are the offset. The first four are the images of the x axis and the y axis,
// here left as they are.
Affine2 translate(float x, float y) { return {1, 0, 0, 1, x, y}; }

// Rotation by `degrees` (clockwise on screen, y down) about the source centre, then placed at `at`.
Affine2 rotateAbout(float degrees, Vec2 sourceCentre, Vec2 at) {
    // With y pointing down, {c, s, -s, c} turns clockwise: at 90 degrees the point (1, 0) goes to
    // (0, 1), which is below the origin on screen.
    float r = degrees * kDegToRad, c = std::cos(r), s = std::sin(r);
    Affine2 rot{c, s, -s, c, 0, 0};
    // The product applies from right to left: the source centre goes to the origin, the turn
    // happens there, and the result is moved to `at`. In another order the picture would swing
    // around its corner.
    return translate(at.x, at.y) * rot * translate(-sourceCentre.x, -sourceCentre.y);
}

class CompositorTest : public ::testing::Test {
protected:
    // Runs after the test body has returned, so the body's own references are gone by then, while
    // the compositor member still exists until the fixture is destroyed.
    void TearDown() override { Resources::destroyAll(); }

    // Builds a picture from a function of its coordinates, where y = 0 is the bottom row. The one
    // apply() follows the last pixel, so drawing sees the finished picture.
    static Ref<Picture> picture(int w, int h, const std::function<Color32(int, int)>& colourAt) {
        Ref<Picture> p = Picture::create(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p->setPixel32(x, y, colourAt(x, y));
        p->apply();
        return p;
    }
    static Ref<Picture> plain(const Color32& c, int size = 4) {
        return picture(size, size, [c](int, int) { return c; });
    }
    // Sets only the source and its placement; filter, wrap, blend, tint, clip and source rectangle
    // stay at the DrawOp defaults until a test changes them. The source is taken at this call, so
    // tests that edit a picture afterwards take it again.
    static DrawOp imageOp(const Picture& p, const Affine2& toFrame) {
        DrawOp op;
        op.source = SourceImage::of(p);
        op.sourceToFrame = toFrame;
        return op;
    }
    // The points are frame coordinates, as no placement is set here. They are taken by value and
    // moved into the op.
    static DrawOp polygonOp(std::vector<Vec2> points, const Color& tint) {
        DrawOp op;
        op.kind = DrawOp::Kind::Polygon;
        op.polygon = std::move(points);
        op.tint = tint;
        return op;
    }

    // Each call draws into a new frame but through the shared compositor, so a second call in the
    // same test meets whatever the first one left kept. The stride is in bytes, four per pixel.
    Frame render(int w, int h, const Color& background, const std::vector<DrawOp>& ops, int bands = 1) {
        Frame f(w, h);
        compositor.render(f.pixels.data(), w, h, w * 4, background, ops, bands);
        return f;
    }

    // The test framework builds a new fixture for each test, so nothing kept here carries over
    // from one test to another.
    Compositor compositor{3};
};

// The comparison is exact, with no tolerance, because on whole pixels at scale one nothing needs
// to be mixed.
TEST_F(CompositorTest, OpaqueImageAtOneToOneCoversExactlyItsPixels) {
    // Picture rows count from the bottom, frame rows from the top: the picture's top row lands first.
    Ref<Picture> p = picture(6, 4, [](int x, int y) { return Color32(uint8_t(40 * x), uint8_t(60 * y), 200, 255); });
    const Color32 bg(10, 20, 30, 255);
    // Each sample falls on the centre of a source pixel, so bilinear filtering has no share of a
    // neighbour to add and must give the same words as point filtering.
    for (FilterMode filter : {FilterMode::Point, FilterMode::Bilinear}) {
        DrawOp op = imageOp(*p, translate(10, 5));
        op.filter = filter;
        Frame f = render(24, 12, bg.toColor(), {op});
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 24; ++x) {
                bool inside = x >= 10 && x < 16 && y >= 5 && y < 9;
                // Frame pixel (10, 5) reads picture pixel (0, 3), the top-left one, and frame row
                // 8 reads picture row 0. The rows are flipped within the height of 4.
                uint32_t want = inside ? argb(p->getPixel32(x - 10, 3 - (y - 5))) : argb(bg);
                ASSERT_EQ(f.at(x, y), want) << x << "," << y << " filter " << int(filter);
            }
        }
    }
}

TEST_F(CompositorTest, SourceRectangleSelectsPixelsInWholeSourceCoordinates) {
    Ref<Picture> p = picture(8, 8, [](int x, int y) { return Color32(uint8_t(30 * x), uint8_t(30 * y), 0, 255); });
    // Source rows from the top: rect (2, 1, 3, 2) is picture columns 2..4, picture rows 6 and 5.
    DrawOp op = imageOp(*p, translate(-2, -1));
    // The rectangle only limits what is drawn and does not shift it: the placement still maps
    // whole-source coordinates. Source corner (2, 1) therefore lands on frame (0, 0) through the
    // translation by (-2, -1).
    op.sourceRect = {2, 1, 3, 2};
    op.filter = FilterMode::Point;
    Frame f = render(6, 4, Color::clear(), {op});
    // Frame pixel (2, 1) reads picture pixel (4, 5), colour (120, 150, 0). Outside the 3 x 2 block
    // the clear background leaves the word 0, so any source pixel beyond the rectangle would show.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(f.at(x, y), x < 3 && y < 2 ? argb(p->getPixel32(x + 2, 6 - y)) : 0u) << x << "," << y;
}

// Straight-alpha source `s` drawn with `tint` over an opaque backdrop `b`, as floats.
Color overOpaque(const Color& s, const Color& tint, const Color& b) {
    // The two alphas multiply into one opacity. Source red 200/255 at tint alpha 0.5 over backdrop
    // red 0.2 gives 0.392 + 0.1 = 0.492. The result alpha is fixed at 1, which holds only for an
    // opaque backdrop.
    float a = s.a * tint.a;
    return {s.r * tint.r * a + b.r * (1 - a), s.g * tint.g * a + b.g * (1 - a), s.b * tint.b * a + b.b * (1 - a), 1};
}

// Uses EXPECT rather than ASSERT, so one bad pixel reports each channel that is off, not just the
// first.
void expectNear(const Color& got, const Color& want, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what << " red";
    EXPECT_NEAR(got.g, want.g, tolerance) << what << " green";
    EXPECT_NEAR(got.b, want.b, tolerance) << what << " blue";
    EXPECT_NEAR(got.a, want.a, tolerance) << what << " alpha";
}

TEST_F(CompositorTest, TintMultipliesColourAndItsAlphaIsOpacity) {
    struct Case {
        Color32 source;
        Color tint;
        Color backdrop;
    };
    // The backdrops are opaque, as overOpaque requires. The third case has both a translucent
    // source and a translucent tint, so the opacity is 128/255 * 0.8, about 0.40; using only one
    // of the alphas would fail there.
    const Case cases[] = {
        {{255, 255, 255, 255}, {1, 0.5f, 0, 1}, {0, 0, 1, 1}},
        {{200, 100, 50, 255}, {1, 1, 1, 0.5f}, {0.2f, 0.4f, 0.6f, 1}},
        {{200, 100, 50, 128}, {0.5f, 1, 0.25f, 0.8f}, {1, 1, 1, 1}},
        {{0, 255, 128, 64}, {1, 1, 1, 1}, {0.5f, 0, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        Ref<Picture> p = plain(c.source);
        DrawOp op = imageOp(*p, translate(0, 0));
        op.tint = c.tint;
        Frame f = render(4, 4, c.backdrop, {op});
        Color want = overOpaque(c.source.toColor(), c.tint, c.backdrop);
        // The picture has one colour, so a single pixel stands for the frame. The tolerance of one
        // and a half levels leaves room for rounding the stored colour and rounding again when it
        // is mixed.
        expectNear(f.premul(1, 2), want, 1.5f / 255, "tint");
    }
}

TEST_F(CompositorTest, AnUntransformedManyColouredLayerAboveTheBottomFadesEachOfItsOwnPixels) {
    // Above a bottom layer (so not the fused first pass), placed off the origin so the read offset
    // matters, every pixel a different colour and alpha, at an opacity below one.
    Ref<Picture> base =
        picture(16, 12, [](int x, int y) { return Color32(uint8_t(15 * x), 90, uint8_t(20 * y), 255); });
    Ref<Picture> p = picture(6, 5, [](int x, int y) {
        // No channel wraps at this size: alpha goes from 255 down to 255 - 25 * 9 = 30, and blue
        // from 200 down to 50. Each pixel differs from its neighbours, so reading from a wrong
        // offset changes the result.
        return Color32(uint8_t(40 * x), uint8_t(50 * y), uint8_t(200 - 30 * x), uint8_t(255 - 25 * (x + y)));
    });
    struct Case {
        Color tint;
        int bands;
    };
    // The first two cases differ only in band count, so a fault in where a band starts reading
    // shows apart from one in the fading. The third tints the colour channels as well.
    for (const Case& c : {Case{{1, 1, 1, 0.6f}, 1}, Case{{1, 1, 1, 0.6f}, 4}, Case{{0.5f, 1, 0.25f, 0.8f}, 3}}) {
        SCOPED_TRACE(testing::Message() << "opacity " << c.tint.a << ", " << c.bands << " bands");
        DrawOp bottom = imageOp(*base, translate(0, 0));
        DrawOp layer = imageOp(*p, translate(3, 2));
        layer.tint = c.tint;
        Frame f = render(16, 12, Color::black(), {bottom, layer}, c.bands);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                // The base covers the whole 16 x 12 frame and is opaque, so its straight colour
                // can serve directly as the backdrop.
                const Color under = base->getPixel32(x, 11 - y).toColor();
                const bool inside = x >= 3 && x < 9 && y >= 2 && y < 7;
                // Frame row 2 shows the layer's top row, 4, and frame row 6 its bottom row, 0.
                // Outside the 6 x 5 block the base must come through unchanged.
                const Color want =
                    inside ? overOpaque(p->getPixel32(x - 3, 4 - (y - 2)).toColor(), c.tint, under) : under;
                expectNear(f.premul(x, y), want, 1.5f / 255, std::to_string(x) + "," + std::to_string(y));
            }
    }
}

// W3C compositing: separable blend functions, then source-over with the blended colour.
float blendChannel(BlendMode mode, float cs, float cb) {
    // Takes straight, not premultiplied, channels: cs from the source and cb from the backdrop.
    switch (mode) {
        case BlendMode::Multiply:
            return cs * cb;
        case BlendMode::Screen:
            return cs + cb - cs * cb;
        case BlendMode::Overlay:
            // The two halves meet at cb = 0.5, where both give cs. Below it the result darkens
            // like Multiply, above it lightens like Screen.
            return cb <= 0.5f ? 2 * cs * cb : 1 - 2 * (1 - cs) * (1 - cb);  // hard-light(cb, cs)
        default:
            // Plain Over comes here. Returning cs turns the compositing formula into ordinary
            // source-over.
            return cs;
    }
}

// The W3C compositing formula on premultiplied colours: co = cs (1 - ab) + cb (1 - as) + as ab B(Cs, Cb).
Color w3cComposite(BlendMode mode, const Color& s, const Color& b) {
    // Divides by alpha to get back the straight colours that blendChannel needs; a fully
    // transparent input counts as 0 so that there is no division by zero. For Over the sum reduces
    // to ps + pb (1 - as).
    auto channel = [&](float ps, float pb) {
        float cs = s.a > 0 ? ps / s.a : 0, cb = b.a > 0 ? pb / b.a : 0;
        return ps * (1 - b.a) + pb * (1 - s.a) + s.a * b.a * blendChannel(mode, cs, cb);
    };
    return {channel(s.r, b.r), channel(s.g, b.g), channel(s.b, b.b), s.a + b.a * (1 - s.a)};
}

TEST_F(CompositorTest, BlendModesFollowTheSeparableFormulas) {
    const Color32 sources[] = {{255, 255, 255, 255}, {0, 0, 0, 255},       {200, 60, 130, 255},
                               {30, 220, 100, 153},  {128, 128, 128, 255}, {250, 10, 90, 40}};
    // The last backdrop has alpha 0.6. With opaque backdrops the factor (1 - ab) is zero, so only
    // this one shows whether the source is kept at full strength where nothing lies beneath.
    const Color backdrops[] = {
        {0.5f, 0.5f, 0.5f, 1}, {0.1f, 0.8f, 0.3f, 1}, {0.9f, 0.2f, 0.6f, 1}, {0.3f, 0.6f, 0.9f, 0.6f}};
    for (BlendMode mode : {BlendMode::Multiply, BlendMode::Overlay, BlendMode::Screen, BlendMode::Over}) {
        for (const Color32& s : sources) {
            for (const Color& backdropColour : backdrops) {
                // The lower opacity makes even the opaque sources translucent, so the (1 - as)
                // term is exercised for each of them.
                for (float opacity : {1.0f, 0.6f}) {
                    Ref<Picture> p = plain(s);
                    DrawOp op = imageOp(*p, translate(0, 0));
                    op.blend = mode;
                    op.tint = Color::white().withAlpha(opacity);
                    Frame f = render(4, 4, backdropColour, {op});
                    // The formula takes the 8-bit premultiplied colours the frame and picture hold.
                    const Color backdrop = render(1, 1, backdropColour, {}).premul(0, 0);
                    // Starts from the picture's stored 8-bit word and the opacity rounded to 8
                    // bits, 0.6 becoming 153. Computing from the unrounded colours would add
                    // differences that have nothing to do with blending.
                    const uint32_t stored = p->premultiplied()[0], m = Color32::from(op.tint).a;
                    // Fades one stored channel and rounds it to a whole level: 200 at opacity 153
                    // is 200 * 153 / 255 = 120, returned as 120/255.
                    auto faded = [m](uint32_t v) { return std::lround(v * m / 255.0) / 255.0f; };
                    const Color source{faded((stored >> 16) & 0xff), faded((stored >> 8) & 0xff), faded(stored & 0xff),
                                       faded(stored >> 24)};
                    // Since both inputs already carry the 8-bit rounding, only the blend itself
                    // may differ, by one level; the small extra absorbs float error in the
                    // comparison.
                    expectNear(f.premul(2, 2), w3cComposite(mode, source, backdrop), 1.0f / 255 + 1e-4f,
                               "mode " + std::to_string(int(mode)) + " opacity " + std::to_string(opacity));
                }
            }
        }
    }
}

TEST_F(CompositorTest, CoverageFillsTheSourceSilhouetteWithTheTint) {
    // An 8-bit mask (stride 5: not a multiple of 4, so it is realigned) and an RGBA picture whose
    // colour must not show, only its alpha.
    const int w = 4, h = 3, stride = 5;
    // The fifth byte of each row is padding and stays 0. Reading the mask with a stride of 4 would
    // shift every row after the first.
    std::vector<uint8_t> mask(stride * h, 0);
    const uint8_t levels[h][w] = {{0, 255, 128, 0}, {255, 255, 255, 64}, {0, 32, 0, 255}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) mask[y * stride + x] = levels[y][x];
    // The level rows are listed from the top, so h - 1 - y turns them over for the picture. Both
    // ops then describe the same silhouette in the frame.
    Ref<Picture> p = picture(w, h, [&](int x, int y) { return Color32(0, 255, 0, levels[h - 1 - y][x]); });

    const Color tint(1, 0, 0, 0.5f);
    const Color bg(0, 0, 1, 1);
    DrawOp fromMask;
    // The first member is null because this source has 8-bit coverage instead of colour pixels. It
    // points into the local mask, which has to outlive the render.
    fromMask.source = {nullptr, mask.data(), w, h, stride};
    fromMask.blend = BlendMode::Coverage;
    fromMask.tint = tint;
    fromMask.sourceToFrame = translate(1, 1);
    DrawOp fromPicture = imageOp(*p, translate(1, 1));
    fromPicture.blend = BlendMode::Coverage;
    fromPicture.tint = tint;
    for (const DrawOp& op : {fromMask, fromPicture}) {
        Frame f = render(6, 5, bg, {op});
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                // A level of 128 is a coverage of 0.502. With the tint's alpha of 0.5 that makes a
                // = 0.251, so blue falls to 0.749 and red rises to 0.251. Green must stay 0 even
                // though the picture is pure green.
                float coverage = x >= 1 && x < 5 && y >= 1 && y < 4 ? levels[y - 1][x - 1] / 255.0f : 0;
                float a = coverage * 0.5f;
                expectNear(f.premul(x, y), {a, 0, 1 - a, 1}, 1.0f / 255, std::to_string(x) + "," + std::to_string(y));
            }
        }
    }
}

TEST_F(CompositorTest, PolygonsFillByNonZeroWindingWithSoftEdges) {
    const Color red(1, 0, 0, 1);
    // A square on whole pixels: exact inside and outside.
    Frame square = render(10, 10, Color::black(), {polygonOp({{2, 2}, {7, 2}, {7, 6}, {2, 6}}, red)});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(square.at(x, y), x >= 2 && x < 7 && y >= 2 && y < 6 ? 0xffff0000u : 0xff000000u) << x << "," << y;

    // Edges through pixel centres cover about half of those pixels.
    Frame half = render(10, 10, Color::black(), {polygonOp({{2.5f, 2}, {6.5f, 2}, {6.5f, 6}, {2.5f, 6}}, red)});
    // The left edge at x = 2.5 halves column 2 and the right edge at 6.5 halves column 6. Columns
    // between them are full and column 1 is untouched, so the softness is one pixel wide.
    EXPECT_NEAR(half.premul(2, 4).r, 0.5f, 0.05f);
    EXPECT_NEAR(half.premul(6, 4).r, 0.5f, 0.05f);
    EXPECT_EQ(half.at(4, 4), 0xffff0000u);
    EXPECT_EQ(half.at(1, 4), 0xff000000u);

    // A concave L leaves its notch empty; a pentagram's centre (winding 2) is filled.
    Frame l = render(12, 12, Color::black(), {polygonOp({{1, 1}, {11, 1}, {11, 4}, {4, 4}, {4, 11}, {1, 11}}, red)});
    EXPECT_EQ(l.at(2, 9), 0xffff0000u);
    EXPECT_EQ(l.at(9, 2), 0xffff0000u);
    // The notch pixel lies inside the L's bounding box, so filling the box or the convex outline
    // would colour it.
    EXPECT_EQ(l.at(8, 8), 0xff000000u);
    std::vector<Vec2> star;
    for (int i = 0; i < 5; ++i) {
        // Starting at the top and stepping 144 degrees visits every second corner, so the edges
        // cross and the outline goes round the centre twice. An even-odd rule would leave the
        // centre black.
        float angle = (-90 + 144.0f * i) * kDegToRad;
        star.push_back({20 + 18 * std::cos(angle), 20 + 18 * std::sin(angle)});
    }
    Frame s = render(40, 40, Color::black(), {polygonOp(star, red)});
    EXPECT_EQ(s.at(20, 20), 0xffff0000u);
    EXPECT_EQ(s.at(20, 5), 0xffff0000u);  // inside the top point
    EXPECT_EQ(s.at(5, 35), 0xff000000u);  // between two points
}

TEST_F(CompositorTest, RotatedImagesStayInsideTheirQuad) {
    Ref<Picture> p = plain({0, 255, 0, 255}, 20);
    // Clamp and Repeat both have a colour to offer for positions outside the source, so only the
    // quad's own outline can keep the corners of the bounding box black.
    for (WrapMode wrap : {WrapMode::Clamp, WrapMode::Repeat}) {
        DrawOp op = imageOp(*p, rotateAbout(45, {10, 10}, {20, 20}));
        op.wrap = wrap;
        Frame f = render(40, 40, Color::black(), {op});
        EXPECT_EQ(f.at(20, 20), 0xff00ff00u);
        // The diamond's half diagonal is 14.14. The farthest corner of this pixel, (21, 7), is 1 +
        // 13 = 14 from the centre counted along both axes, so the pixel is fully covered and the
        // exact colour is due.
        EXPECT_EQ(f.at(20, 7), 0xff00ff00u);  // towards a corner of the diamond
        // The bounding box's corners lie outside the diamond.
        EXPECT_EQ(f.at(7, 7), 0xff000000u);
        EXPECT_EQ(f.at(33, 33), 0xff000000u);
        float diagonal = 10 * std::sqrt(2.0f);
        // The right corner of the diamond is at x = 34.14, which touches column 34. Column 35 is
        // the first one wholly outside.
        EXPECT_EQ(f.at(int(20 + diagonal) + 1, 20), 0xff000000u);
    }
}

TEST_F(CompositorTest, RotatedImageEdgesMatchTheSameQuadFilled) {
    // A white picture drawn rotated shows exactly its quad's anti-aliased coverage, as filling the
    // quad does: no edge pixel may be lost or gained, at any angle or band layout.
    Ref<Picture> p = plain({255, 255, 255, 255}, 37);
    for (float degrees : {7.0f, 30.0f, -30.0f, 63.0f, 135.0f, 200.5f}) {
        // The centre sits at fractional coordinates, so the edges do not line up with whole pixels
        // even by symmetry. The half diagonal is about 26.2, which keeps the quad inside the 80 x
        // 70 frame at any angle.
        const Affine2 toFrame = rotateAbout(degrees, {18.5f, 18.5f}, {40.3f, 33.7f});
        std::vector<Vec2> quad;
        // The corners go through the same matrix as the image, so the two drawings start from the
        // same geometry and can differ only in how edges are covered.
        for (Vec2 corner : {Vec2{0, 0}, Vec2{37, 0}, Vec2{37, 37}, Vec2{0, 37}}) quad.push_back(toFrame.apply(corner));
        const Frame filled = render(80, 70, Color::black(), {polygonOp(quad, Color::white())});
        for (int bands : {1, 5}) {
            const Frame drawn = render(80, 70, Color::black(), {imageOp(*p, toFrame)}, bands);
            // White over black makes each colour channel equal to the coverage, so comparing red
            // alone is enough.
            for (int y = 0; y < 70; ++y)
                for (int x = 0; x < 80; ++x)
                    ASSERT_NEAR(drawn.premul(x, y).r, filled.premul(x, y).r, 1.0f / 255 + 1e-4f)
                        << x << "," << y << " at " << degrees << " degrees, " << bands << " bands";
        }
    }
}

TEST_F(CompositorTest, ClipAndFrameEdgesBoundEveryOp) {
    Ref<Picture> p = plain({255, 255, 255, 255}, 30);
    // The shifted image covers the whole 16 x 16 frame, and so does the polygon below. Whatever is
    // missing from the result was therefore cut by a clip.
    DrawOp image = imageOp(*p, translate(-10, -10));
    image.clip = {2, 3, 4, 5};
    DrawOp poly = polygonOp({{-50, -50}, {60, -50}, {60, 60}, {-50, 60}}, Color(1, 0, 0, 1));
    // The clip is x, y, width and height, so this is columns 10 and 11. Its height of 20 runs past
    // the frame's 16 rows, which have to limit it as well.
    poly.clip = {10, 0, 2, 20};
    Frame f = render(16, 16, Color::black(), {image, poly});
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            bool inImage = x >= 2 && x < 6 && y >= 3 && y < 8;
            bool inPoly = x >= 10 && x < 12;
            // The two clips do not overlap, so the order of the tests here does not matter.
            uint32_t want = inPoly ? 0xffff0000u : inImage ? 0xffffffffu : 0xff000000u;
            ASSERT_EQ(f.at(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(CompositorTest, TintedCopiesFollowPictureChanges) {
    Ref<Picture> p = plain({255, 255, 255, 255});
    DrawOp op = imageOp(*p, translate(0, 0));
    op.tint = Color(1, 0, 0, 1);
    // This first render lets the compositor make its tinted copy of the white picture. Without it
    // the second check would have nothing stale to catch.
    EXPECT_EQ(render(4, 4, Color::black(), {op}).at(1, 1), 0xffff0000u);
    p->setPixels32(std::vector<Color32>(16, Color32(128, 0, 0, 255)));
    p->apply();
    op.source = SourceImage::of(*p);
    // The tint keeps red and removes green and blue, so red 128 gives 0x80. A copy left from the
    // first render would still give 0xff.
    EXPECT_EQ(render(4, 4, Color::black(), {op}).at(1, 1), 0xff800000u);
}

TEST_F(CompositorTest, BandCountNeverChangesTheBytes) {
    const int w = 203, h = 157;
    Ref<Picture> photo = picture(128, 96, [](int x, int y) {
        // Green and blue may wrap at 256, which does no harm since only equality between drawings
        // matters. Alpha stays between 128 and 255, so the photo is translucent throughout.
        return Color32(uint8_t(x * 2), uint8_t(y * 2 + x), uint8_t((x * y) & 0xff), uint8_t(128 + (x + y) % 128));
    });
    Ref<Picture> sticker = picture(17, 23, [](int x, int y) {
        // Every third diagonal is fully transparent and the rest opaque, which puts hard alpha
        // steps inside the sticker for the filters to cross.
        return Color32(uint8_t(x * 15), 255, uint8_t(y * 11), uint8_t((x + y) % 3 == 0 ? 0 : 255));
    });
    Ref<Font> font = Font::load(kFontPath);
    ASSERT_TRUE(font);
    TextLayoutOptions text;
    text.sizePx = 19;
    text.boxWidth = 120;
    text.boxHeight = 30;
    TextBitmap label = font->render("Gramzel ąę 42", text);
    ASSERT_FALSE(label.empty());

    std::vector<DrawOp> ops;
    // 128 * 1.6 = 204.8 and 96 * 1.7 = 163.2, so the stretched photo covers the 203 x 157 frame.
    DrawOp background = imageOp(*photo, Affine2{1.6f, 0, 0, 1.7f, 0, 0});
    ops.push_back(background);
    DrawOp overlay = imageOp(*photo, rotateAbout(30, {64, 48}, {100, 80}));
    overlay.blend = BlendMode::Overlay;
    overlay.tint = Color(1, 1, 1, 0.8f);
    ops.push_back(overlay);
    const BlendMode modes[] = {BlendMode::Over, BlendMode::Multiply, BlendMode::Screen};
    // The indices mix the settings: each blend mode comes up twice, filters alternate, only i = 3
    // repeats its source, and only i = 5 has a clip. Size, angle and opacity change with i as
    // well.
    for (int i = 0; i < 6; ++i) {
        DrawOp s = imageOp(*sticker, rotateAbout(17.0f + 41 * i, {8.5f, 11.5f}, {20.0f + 31 * i, 30.0f + 19 * i}) *
                                         Affine2{1.0f + 0.3f * i, 0, 0, 1.0f + 0.3f * i, 0, 0});
        s.blend = modes[i % 3];
        s.filter = i % 2 ? FilterMode::Point : FilterMode::Bilinear;
        s.wrap = i % 4 == 3 ? WrapMode::Repeat : WrapMode::Clamp;
        s.tint = Color(1, 0.7f, 0.4f + 0.1f * i, 1 - 0.1f * i);
        if (i == 5) s.clip = {30, 40, 100, 50};
        ops.push_back(s);
    }
    DrawOp words;
    words.source = {nullptr, label.coverage.data(), label.width, label.height, label.stride};
    words.blend = BlendMode::Coverage;
    words.tint = Color(0.9f, 0.9f, 0.1f, 0.9f);
    words.sourceToFrame = rotateAbout(-12, {label.width / 2.0f, label.height / 2.0f}, {110, 120});
    ops.push_back(words);
    ops.push_back(polygonOp({{5, 150}, {60, 100}, {120, 155}, {70, 140.5f}}, Color(0, 0.5f, 1, 0.7f)));
    // The last edge crosses the first one, so this outline intersects itself, and its corners lie
    // off whole pixels.
    ops.push_back(polygonOp({{150.3f, 10.7f}, {200.1f, 20.2f}, {160.6f, 90.9f}, {190.2f, 4.4f}}, Color(1, 0, 1, 1)));

    Frame one = render(w, h, Color(0.1f, 0.1f, 0.2f, 1), ops, 1);
    // The frame has 157 rows, a prime number, so none of these counts splits it evenly and the
    // band heights cannot be uniform. A count of 0 is accepted too and must give the same bytes.
    for (int bands : {8, 3, 7, 0}) {
        Frame many = render(w, h, Color(0.1f, 0.1f, 0.2f, 1), ops, bands);
        size_t differing = 0;
        // Counts the differing words instead of comparing the vectors, so a failure reports one
        // number rather than printing the frames.
        for (size_t i = 0; i < one.pixels.size(); ++i) differing += one.pixels[i] != many.pixels[i];
        EXPECT_EQ(differing, 0u) << bands << " bands";
    }
    // A window of rows draws those rows of the frame, byte for byte, into a buffer of its own.
    for (const auto& [first, count, bands] : {std::tuple{0, h, 3}, {37, 61, 2}, {h - 1, 1, 0}, {100, 50, 7}}) {
        // Row 0 of this buffer is row `first` of the frame, while w and h passed to the call stay
        // those of the whole frame. The window {h - 1, 1, 0} is the last row by itself.
        std::vector<uint32_t> rows(size_t(w) * count);
        compositor.renderRows(rows.data(), w, h, first, count, w * 4, Color(0.1f, 0.1f, 0.2f, 1), ops, bands);
        EXPECT_TRUE(std::equal(rows.begin(), rows.end(), one.pixels.begin() + ptrdiff_t(first) * w))
            << "rows " << first << " to " << first + count;
    }
    // Without a frame, each run of rows is handed over as it is done, with the same bytes; drawn once
    // (on one capture thread and on several), and then again from what was kept.
    for (const auto& [once, captureThreads] : {std::pair{true, 1}, {true, 6}, {false, 0}}) {
        // The thread count is set before each capture. The bytes have to match for one thread, for
        // six and for the kept case, which passes 0.
        compositor.setCaptureThreads(captureThreads);
        std::vector<uint32_t> handed(one.pixels.size());
        // With a null destination the rows arrive through the callback. `from` is a row of the
        // whole frame, not of the window that starts at 20, and the stride is in bytes, hence the
        // division by 4. Placing rows by `from` makes the order of the runs irrelevant.
        compositor.renderRows(nullptr, w, h, 20, h - 20, w * 4, Color(0.1f, 0.1f, 0.2f, 1), ops, 5, once,
                              [&](int from, int count, const uint32_t* rows, int strideBytes) {
                                  for (int y = 0; y < count; ++y)
                                      std::copy_n(rows + size_t(y) * (strideBytes / 4), w,
                                                  handed.begin() + ptrdiff_t(from + y) * w);
                              });
        // The first 20 rows were not asked for and stay zero in `handed`, so the comparison skips
        // them.
        EXPECT_TRUE(std::equal(handed.begin() + 20 * w, handed.end(), one.pixels.begin() + 20 * w))
            << (once ? "drawn once on " + std::to_string(captureThreads) + " threads" : "kept");
    }
    // The scene drew something everywhere it should: sanity against an all-background frame.
    EXPECT_NE(one.at(110, 120), one.at(202, 156));
}

TEST_F(CompositorTest, ACaptureLeavingOutWhatAnOpaqueLayerCoversDrawsTheSameBytes) {
    // A scaled bottom layer over the whole frame, a turned translucent sticker half under the layer
    // on top, and that top layer in ways that do and do not hide what is under it.
    const int w = 120, h = 90;
    const Color background(0.1f, 0.1f, 0.2f, 1);
    Ref<Picture> bottom =
        picture(40, 30, [](int x, int y) { return Color32(uint8_t(6 * x), uint8_t(8 * y), 77, 255); });
    Ref<Picture> sticker = picture(
        16, 12, [](int x, int y) { return Color32(uint8_t(15 * x), 40, uint8_t(20 * y), uint8_t(60 + 10 * y)); });
    Ref<Picture> opaque =
        picture(30, 20, [](int x, int y) { return Color32(200, uint8_t(8 * x), uint8_t(12 * y), 255); });
    // A single translucent pixel near the middle is enough to make the layer unfit to hide what is
    // under it. Checking only corners or edges would miss it.
    Ref<Picture> almost = picture(30, 20, [](int x, int y) {
        return Color32(200, uint8_t(8 * x), uint8_t(12 * y), x == 14 && y == 9 ? 128 : 255);
    });
    // Collects a one-time capture into a frame. Passing `once` as true with no destination buffer
    // is what sets it apart from the ordinary render it is compared with.
    auto capture = [&](const std::vector<DrawOp>& ops, int bands) {
        Frame f(w, h);
        compositor.renderRows(nullptr, w, h, 0, h, w * 4, background, ops, bands, /*once*/ true,
                              [&](int from, int count, const uint32_t* rows, int strideBytes) {
                                  for (int y = 0; y < count; ++y)
                                      std::copy_n(rows + size_t(y) * (strideBytes / 4), w,
                                                  f.pixels.begin() + ptrdiff_t(from + y) * w);
                              });
        return f;
    };
    struct Case {
        const char* what;
        const Picture* top;
        Affine2 toFrame;
        float opacity;
        BlendMode blend;
    };
    // The first three cases can hide the sticker and the base; the last three must not, through
    // one translucent pixel, through opacity 0.9 and through Multiply. In the second case the
    // layer runs from x = 95.4 to 146.4, past the frame's 120 columns.
    const Case cases[] = {
        {"opaque, turned with soft edges", opaque.get(), rotateAbout(23, {15, 10}, {70.3f, 41.6f}), 1, BlendMode::Over},
        {"opaque, scaled to part pixels and off the frame", opaque.get(),
         translate(95.4f, 30.7f) * Affine2{1.7f, 0, 0, 1.3f, 0, 0}, 1, BlendMode::Over},
        {"opaque, on whole pixels", opaque.get(), translate(50, 35), 1, BlendMode::Over},
        {"one pixel translucent", almost.get(), rotateAbout(23, {15, 10}, {70.3f, 41.6f}), 1, BlendMode::Over},
        {"opaque at less than full opacity", opaque.get(), translate(50, 35), 0.9f, BlendMode::Over},
        {"opaque, multiplied", opaque.get(), translate(50, 35), 1, BlendMode::Multiply},
    };
    for (const Case& c : cases) {
        std::vector<DrawOp> ops{imageOp(*bottom, Affine2{3, 0, 0, 3, 0, 0}),
                                imageOp(*sticker, rotateAbout(-31, {8, 6}, {52, 36}))};
        DrawOp top = imageOp(*c.top, c.toFrame);
        top.tint = Color(1, 1, 1, c.opacity);
        top.blend = c.blend;
        ops.push_back(top);
        // The ordinary render of the same list is the reference for both band counts.
        const Frame drawn = render(w, h, background, ops);
        for (int bands : {1, 7}) {
            const Frame shot = capture(ops, bands);
            size_t differing = 0;
            for (size_t i = 0; i < drawn.pixels.size(); ++i) differing += drawn.pixels[i] != shot.pixels[i];
            EXPECT_EQ(differing, 0u) << c.what << ", " << bands << " bands";
        }
    }
    // The picture on top no longer opaque: what is under it shows again.
    std::vector<DrawOp> ops{imageOp(*bottom, Affine2{3, 0, 0, 3, 0, 0}), imageOp(*opaque, translate(50, 35))};
    // Capturing while the picture is still opaque comes first, so anything remembered about its
    // opacity is in place before the picture changes.
    EXPECT_EQ(capture(ops, 3).pixels, render(w, h, background, ops).pixels);
    // The new pixel has the colour it had before, since 8 * 3 = 24 and 12 * 17 = 204, and only its
    // alpha drops to 0. The change is thus one of opacity alone.
    opaque->setPixel32(3, 17, Color32(200, 24, 204, 0));
    opaque->apply();
    ops[1] = imageOp(*opaque, translate(50, 35));
    const Frame shot = capture(ops, 3);
    EXPECT_EQ(shot.pixels, render(w, h, background, ops).pixels);
    // Picture row 17 of 20 is row 2 from the top, so pixel (3, 17) lands on frame (50 + 3, 35 + 2)
    // = (53, 37). The bottom layer must show there as if drawn alone.
    EXPECT_EQ(shot.at(53, 37), render(w, h, background, {ops[0]}).at(53, 37));
}

TEST_F(CompositorTest, BandCountNeverChangesAntiAliasedDiagonalEdges) {
    // Thin strips a hair off 45 degrees: where a band starts inside an edge the rasteriser must
    // still walk that edge from its own top.
    struct Strip {
        float x, y, length, thickness, slope;
        int bands;
    };
    // The slopes sit just under 1, and the numbers are used as they stand: rounding them could
    // move an edge off the position being tested. The first strip goes from y = 11.0 to about 43.4
    // of 64 rows, so later bands start partway down its long edges.
    const Strip strips[] = {{13.641325f, 11.0462656f, 29.458786f, 3.05169272f, 0.993354738f, 4},
                            {11.7117157f, 16.6609268f, 48.8553696f, 4.75908756f, 0.999273479f, 2},
                            {16.2258186f, 4.63210773f, 44.4943581f, 6.86487627f, 0.998172164f, 5}};
    for (const Strip& s : strips) {
        const float dy = s.length * s.slope;
        std::vector<DrawOp> ops{polygonOp({{s.x, s.y},
                                           {s.x + s.length, s.y + dy},
                                           {s.x + s.length - s.thickness, s.y + dy + s.thickness},
                                           {s.x - s.thickness, s.y + s.thickness}},
                                          Color::white())};
        const Frame one = render(64, 64, Color::black(), ops, 1);
        const Frame split = render(64, 64, Color::black(), ops, s.bands);
        EXPECT_EQ(one.pixels, split.pixels) << s.bands << " bands, strip at " << s.x << "," << s.y;
    }
}

TEST_F(CompositorTest, UnusableGeometryIsDroppedAndTheRestDraws) {
    const float nan = std::nanf("");
    Ref<Picture> p = plain({255, 255, 255, 255});
    // A 2 px stroke from the frame out to 1e30: float cannot hold its width out there, so it would
    // come back as a wedge over the frame.
    const float far = 1e30f;
    // Floats near 1e30 are about 7.6e22 apart, so far - 1 and far + 1 are both just `far` and the
    // stroke's outer end shrinks to one point. The image ops cover a placement that is not a
    // number, one far too large, one far off the frame and one shrunk to nothing.
    std::vector<DrawOp> ops{
        polygonOp({{10, 9}, {far, far - 1}, {far, far + 1}, {10, 11}}, Color::white()),
        polygonOp({{1, 1}, {nan, 5}, {8, 8}}, Color::white()),
        polygonOp({{1, 1}, {INFINITY, 5}, {8, 8}}, Color::white()),
        imageOp(*p, Affine2{nan, 0, 0, 1, 0, 0}),
        imageOp(*p, Affine2{1e30f, 0, 0, 1e30f, 0, 0}),
        imageOp(*p, Affine2{1, 0, 0, 1, 1e30f, 0}),
        imageOp(*p, Affine2{1e-30f, 0, 0, 1e-30f, 3, 3}),
    };
    // The picture and its placement are good here; only the clip is unusable, and that must be
    // enough to drop the op.
    DrawOp clipped = imageOp(*p, translate(2, 2));
    clipped.clip = {nan, 0, 10, 10};
    ops.push_back(clipped);
    // Comes last on purpose: it shows that the ops dropped before it do not stop the list.
    ops.push_back(polygonOp({{20, 20}, {24, 20}, {24, 24}, {20, 24}}, Color(1, 0, 0, 1)));

    const Frame f = render(32, 32, Color::black(), ops);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool square = x >= 20 && x < 24 && y >= 20 && y < 24;
            // The unusable ops are white, so a trace of any of them would show against black or in
            // the red square.
            ASSERT_EQ(f.at(x, y), square ? 0xffff0000u : 0xff000000u) << x << "," << y;
        }
}

TEST_F(CompositorTest, TintedCopiesFollowPartialApplies) {
    Ref<Picture> p = picture(37, 23, [](int x, int y) {
        return Color32(uint8_t(x * 7), uint8_t(y * 11), uint8_t((x * y) & 0xff), uint8_t(100 + x + y));
    });
    // Builds the ops anew for each render, so the source is taken after the latest apply(). The
    // two ops share one picture but differ in tint and source rectangle.
    auto ops = [&] {
        DrawOp plain = imageOp(*p, translate(2, 3));
        plain.tint = Color(1, 0.5f, 0.25f, 1);
        DrawOp part = imageOp(*p, rotateAbout(20, {18, 11}, {30, 30}));
        // Source rows 4 to 15 from the top are picture rows 18 down to 7, in columns 5 to 24.
        part.sourceRect = {5, 4, 20, 12};
        part.tint = Color(0.3f, 1, 0.6f, 0.9f);
        return std::vector<DrawOp>{plain, part};
    };
    // The result is not needed. This render gives the compositor tinted copies to bring up to date
    // after the dabs.
    render(64, 64, Color::black(), ops());
    // Brush dabs: each changes pixels in its rectangle and applies only that.
    const PixelRect dabs[] = {{3, 2, 5, 4}, {30, 18, 7, 5}, {0, 0, 37, 1}, {10, 9, 1, 1}, {20, 5, 9, 9}};
    // The first three dabs lie outside the second op's rectangle, the one at (10, 9) is inside it
    // and the last straddles its border. The second also reaches the picture's right and top
    // edges, where 30 + 7 = 37 and 18 + 5 = 23.
    for (const PixelRect& r : dabs) {
        for (int y = r.y; y < r.yMax(); ++y)
            for (int x = r.x; x < r.xMax(); ++x) p->setPixel32(x, y, Color32(250, uint8_t(x * 9), 40, 230));
        // Only the changed rectangle is announced. Copies refreshed over too small an area, or
        // with the rows not flipped, would keep old pixels and differ from the reference.
        p->apply(r);
        const Frame kept = render(64, 64, Color::black(), ops());
        // A new compositor has no copies to reuse, so its frame depends on the current pixels
        // alone.
        Compositor fresh(1);
        Frame reference(64, 64);
        fresh.render(reference.pixels.data(), 64, 64, 64 * 4, Color::black(), ops());
        EXPECT_EQ(kept.pixels, reference.pixels) << "after applying " << r.x << "," << r.y << " " << r.width << "x"
                                                 << r.height;
    }
}

TEST_F(CompositorTest, KeptSamplesOfTurnedLayersMatchAFreshRender) {
    // Layers that appear, stay, move on and come back, the later ones sampling into the buffers of
    // those that moved; a turned coverage layer (a silhouette filled with its tint) that stays while
    // its tint changes, then moves; the band count changing between frames: every frame is what a
    // compositor without kept copies draws.
    Ref<Picture> a = picture(
        31, 19, [](int x, int y) { return Color32(uint8_t(x * 8), uint8_t(y * 13), 90, uint8_t(120 + x + y)); });
    Ref<Picture> b = picture(12, 40, [](int x, int y) { return Color32(200, uint8_t(x * 20), uint8_t(y * 6), 255); });
    // The picture is black with varied alpha and is drawn as coverage, so only its alpha may reach
    // the frame.
    Ref<Picture> c = picture(20, 14, [](int x, int y) { return Color32(0, 0, 0, uint8_t((x * 13 + y * 29) % 256)); });
    struct Step {
        float angleA;
        Vec2 atA;
        bool showB;
        float scaleB;
        float angleC;
        Color tintC;
    };
    const Color red(1, 0, 0, 0.8f), green(0, 1, 0.2f, 1);
    // The order matters. Step 1 changes only the tint of the coverage layer, step 2 adds the
    // middle layer, step 3 moves the first layer while that one stays, and step 5 only rescales
    // it. Step 6 returns to the state of step 0 after its samples may have been reused.
    const Step steps[] = {{30, {30, 30}, false, 1, 20, red},      {30, {30, 30}, false, 1, 20, green},
                          {30, {30, 30}, true, 1.5f, 20, green},  {30, {34, 28}, true, 1.5f, 20, red},
                          {-15, {20, 40}, true, 1.5f, 35, red},   {-15, {20, 40}, true, 0.7f, 35, red},
                          {30, {30, 30}, false, 1, 20, red},      {30, {30, 30}, true, 0.7f, 35, green}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& st = steps[i];
        std::vector<DrawOp> ops{imageOp(*a, rotateAbout(st.angleA, {15.5f, 9.5f}, st.atA))};
        ops[0].tint = Color(1, 0.8f, 0.6f, 0.9f);
        // The optional layer goes between the two others, so when it appears or leaves, the
        // coverage layer changes its place in the list without changing itself.
        if (st.showB) {
            Affine2 scale{st.scaleB, 0, 0, st.scaleB, 0, 0};
            ops.push_back(imageOp(*b, translate(40, 8) * scale));
            ops.back().blend = BlendMode::Multiply;
        }
        ops.push_back(imageOp(*c, rotateAbout(st.angleC, {10, 7}, {24, 44})));
        ops.back().blend = BlendMode::Coverage;
        ops.back().tint = st.tintC;
        // The band count goes 1, 2, 3 and round again, so samples kept under one split are used
        // under another.
        const Frame kept = render(64, 64, Color(0.2f, 0.3f, 0.4f, 1), ops, 1 + int(i % 3));
        Compositor fresh(1);
        Frame reference(64, 64);
        fresh.render(reference.pixels.data(), 64, 64, 64 * 4, Color(0.2f, 0.3f, 0.4f, 1), ops);
        EXPECT_EQ(kept.pixels, reference.pixels) << "step " << i;
    }
}

TEST_F(CompositorTest, DrawingOnlyWhatChangedLeavesTheFrameAFreshRenderWouldDraw) {
    // One frame drawn again and again with only what changed: a sticker that moves, turns and is
    // restyled, a picture whose pixels change, text without a version, an op added and removed,
    // renders into other buffers in between (which let kept copies go), and a frame with nothing
    // changed. Every time the frame is what a fresh compositor draws; a pixel far from every change
    // is never drawn again.
    const int w = 96, h = 80;
    const Color background(0.2f, 0.25f, 0.3f, 1);
    Ref<Picture> backdrop =
        picture(48, 40, [](int x, int y) { return Color32(uint8_t(x * 5), uint8_t(y * 6), 120, 255); });
    Ref<Picture> sticker = picture(
        16, 12, [](int x, int y) { return Color32(230, uint8_t(x * 15), uint8_t(y * 20), uint8_t(140 + x * 7)); });
    Ref<Picture> badge =
        picture(10, 10, [](int x, int y) { return Color32(0, 0, 0, uint8_t((x * 25 + y * 7) % 256)); });
    Ref<Font> font = Font::load(kFontPath);
    ASSERT_TRUE(font);
    TextLayoutOptions text;
    text.sizePx = 12;
    text.boxWidth = 60;
    text.boxHeight = 16;
    TextBitmap label = font->render("Kept", text);
    ASSERT_FALSE(label.empty());

    // The steps below change this state and it is not reset between them, so each step starts from
    // what the earlier ones left.
    struct Scene {
        Vec2 stickerAt{30, 30};
        float stickerAngle = 20;
        Color stickerTint = Color::white();
        bool extra = false;
        Vec2 textAt{40, 12};
    } scene;
    auto opsOf = [&](const Scene& sc) {
        // The backdrop is stretched to 96 x 72 in a frame 80 rows high, so the bottom eight rows
        // show the plain background.
        std::vector<DrawOp> ops{imageOp(*backdrop, Affine2{2, 0, 0, 1.8f, 0, 0})};
        ops.push_back(imageOp(*badge, rotateAbout(-30, {5, 5}, {75, 60})));
        ops.back().blend = BlendMode::Coverage;
        ops.back().tint = Color(0.9f, 0.3f, 0.5f, 1);
        ops.push_back(imageOp(*sticker, rotateAbout(sc.stickerAngle, {8, 6}, sc.stickerAt)));
        ops.back().tint = sc.stickerTint;
        DrawOp words;
        words.source = {nullptr, label.coverage.data(), label.width, label.height, label.stride};
        words.blend = BlendMode::Coverage;
        words.sourceToFrame = translate(sc.textAt.x, sc.textAt.y);
        ops.push_back(words);
        if (sc.extra) ops.push_back(polygonOp({{60, 20}, {90, 25}, {70, 45}}, Color(1, 1, 0, 0.6f)));
        return ops;
    };

    // This buffer lives through the whole test. The calls of renderChanges() below draw over what
    // the previous call left in it.
    Frame shown(w, h);
    compositor.renderChanges(shown.pixels.data(), w, h, w * 4, background, opsOf(scene));
    const size_t far = size_t(h - 2) * w + 2;  // bottom left: no op reaches it
    // Flips the colour bits and leaves alpha, so the value differs from the true one for certain.
    // If the mark is gone after a call, that call drew this pixel again.
    const uint32_t poked = shown.pixels[far] ^ 0x00ffffffu;
    shown.pixels[far] = poked;

    struct Step {
        const char* what;
        std::function<void()> make;
    };
    std::vector<uint32_t> other(size_t(150) * 120);
    const Step steps[] = {
        {"nothing", [] {}},
        {"sticker moved",
         [&] {
             scene.stickerAt = {36, 33};
         }},
        {"sticker turned", [&] { scene.stickerAngle = 65; }},
        {"sticker tinted", [&] { scene.stickerTint = Color(0.4f, 1, 0.6f, 0.7f); }},
        {"backdrop pixels",
         [&] {
             backdrop->setPixel32(10, 10, Color32(255, 0, 0, 255));
             backdrop->apply();
         }},
        {"text moved",
         [&] {
             scene.textAt = {42, 14};
         }},
        {"op added", [&] { scene.extra = true; }},
        {"op removed", [&] { scene.extra = false; }},
        {"renders elsewhere, then the sticker moves",
         [&] {
             // These renders have another size and another buffer, and no layer in common with the
             // scene. The scene's own buffer is not touched, so its next update must cope with
             // copies that are gone.
             for (int k = 0; k < 3; ++k)
                 compositor.render(other.data(), 150, 120, 150 * 4, background,
                                   std::vector{polygonOp({{0, 0}, {100, 10}, {50, 90}}, Color(1, 0, 0, 1))});
             scene.stickerAt = {28, 36};
         }},
        {"then the text moves",
         [&] {
             scene.textAt = {12, 50};
         }},
    };
    for (const Step& st : steps) {
        st.make();
        const std::vector<DrawOp> ops = opsOf(scene);
        // Only this call may touch `shown`. A part it wrongly leaves alone keeps the previous
        // step's pixels and fails the comparison below.
        compositor.renderChanges(shown.pixels.data(), w, h, w * 4, background, ops);
        Compositor fresh(1);
        Frame reference(w, h);
        fresh.render(reference.pixels.data(), w, h, w * 4, background, ops);
        const bool redrawnAll = shown.pixels[far] != poked;
        // Has to come after the mark has been read: it replaces the false value with the true one,
        // so that the mark does not make the frames differ.
        shown.pixels[far] = reference.pixels[far];
        EXPECT_EQ(shown.pixels, reference.pixels) << st.what;
        // Only a different list of ops, or kept copies made anew for a layer that stayed, draws it all.
        const bool mayRedrawAll =
            std::string(st.what).rfind("op ", 0) == 0 || std::string(st.what).rfind("renders", 0) == 0;
        // The step names decide this: those starting with "op " or "renders" may draw the whole
        // frame, though they need not. Renaming a step can therefore change what is checked.
        if (!mayRedrawAll) {
            EXPECT_FALSE(redrawnAll) << st.what;
        }
        // The mark goes back in for the next step, or a later full redraw would leave no sign.
        shown.pixels[far] = poked;
    }
    // Asked for, or after forget(): the whole frame.
    compositor.renderChanges(shown.pixels.data(), w, h, w * 4, background, opsOf(scene), true);
    // The ops are the same as in the last step, so only the final argument can have caused the
    // full redraw.
    EXPECT_NE(shown.pixels[far], poked);
    shown.pixels[far] = poked;
    // Also done with an unchanged list: after forgetting, the compositor may not rely on the
    // buffer's contents, even though they are still there.
    compositor.forget();
    compositor.renderChanges(shown.pixels.data(), w, h, w * 4, background, opsOf(scene));
    EXPECT_NE(shown.pixels[far], poked);
}

TEST_F(CompositorTest, SingleChannelPicturesDrawAsCoverageOfTheTint) {
    Ref<Picture> mask = Picture::create(4, 1, PixelFormat::A8);
    const uint8_t values[] = {0, 64, 200, 255};
    // The format holds one channel, taken from alpha; the colour passed in is black and must not
    // darken the tint.
    for (int x = 0; x < 4; ++x) mask->setPixel32(x, 0, Color32(0, 0, 0, values[x]));
    mask->apply();
    for (BlendMode mode : {BlendMode::Over, BlendMode::Coverage}) {
        DrawOp op = imageOp(*mask, translate(0, 0));
        op.tint = Color(1, 0, 0, 1);
        op.blend = mode;
        const Frame f = render(4, 1, Color::black(), {op});
        // The value goes straight into red over black: 64 gives 0xff400000. Over and Coverage have
        // to agree, since such a picture has no colour of its own.
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(f.at(x, 0), 0xff000000u | uint32_t(values[x]) << 16) << "shader " << int(mode) << ", pixel " << x;
    }
}

TEST_F(CompositorTest, StretchedOneColourVeilIsThatColourEverywhere) {
    // A 4 x 4 veil stretched past the frame, as a pop-up dims the screen, over a textured backdrop.
    Ref<Picture> back = picture(30, 20, [](int x, int y) { return Color32(uint8_t(x * 8), uint8_t(y * 12), 90, 255); });
    Ref<Picture> veil = plain({20, 30, 40, 200});
    DrawOp under = imageOp(*back, translate(0, 0));
    // The stretched veil spans x from -2.4 to 34.8 and y from -1.7 to 22.7, so its edges lie
    // outside the 30 x 20 frame and no pixel is partly covered.
    DrawOp over = imageOp(*veil, Affine2{9.3f, 0, 0, 6.1f, -2.4f, -1.7f});
    over.tint = Color(1, 1, 1, 0.62f);
    const Frame f = render(30, 20, Color::black(), {under, over});
    // Drawn separately to supply the exact words beneath the veil, so the expected value starts
    // from the same bytes.
    const Frame base = render(30, 20, Color::black(), {under});
    // 0.62 * 255 = 158.1, so the opacity used below is 158.
    const uint32_t alpha = Color32::from(Color(1, 1, 1, 0.62f)).a;
    // Whole-number multiplication by a / 255 with rounding. The formula has to be kept to the bit,
    // because the final comparison allows no tolerance.
    auto premul = [](uint32_t c, uint32_t a) { return (c * a + 127) / 255; };
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            // The veil's premultiplied colour at the layer's opacity, over what lies beneath.
            const uint32_t va = premul(200, alpha), b = base.at(x, y);
            uint32_t want = 0;
            // Ordered blue, green, red, alpha to match the bytes of the word from the lowest up.
            // Blue is rounded twice: 40 at alpha 200 gives 31, and 31 at opacity 158 gives 19.
            // Doing it in one multiplication could end a level away.
            const uint32_t v[4] = {premul(premul(40, 200), alpha), premul(premul(30, 200), alpha),
                                   premul(premul(20, 200), alpha), va};
            for (int k = 0; k < 4; ++k) {
                const uint32_t d = (b >> (8 * k)) & 0xff;
                // The veil's alpha comes to 124, so the backdrop keeps 131 of 255. For the alpha
                // byte that is 124 + 131 = 255: the frame stays opaque. The limit of 255 stops a
                // rounded-up sum from spilling into the next channel.
                want |= std::min(255u, v[k] + (d * (255 - va) + 127) / 255) << (8 * k);
            }
            ASSERT_EQ(f.at(x, y), want) << x << "," << y;
        }
}

}  // namespace
}  // namespace gz
