/*
 * Checks the picture transforms pixel by pixel: source pictures are filled with a colour code
 * derived from each pixel's coordinates, so a colour found in the output tells which source pixel
 * it came from. The quarter turn and the halving are first pinned down alone, on small tables of
 * probes and on raw grids. The combined call is then compared with a separately halved picture,
 * which leaves only the turn to explain a difference. The rectangle copy is tested apart, with
 * literal colours, because it also converts formats and reads beyond the source.
 */
#include "platform/render/PictureTransforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/TracerPicture.h"

namespace gz::test {

class PictureTransforms : public ::testing::Test {
protected:
    void SetUp() override { Log::setQuiet(true); }
    // Runs even after a fatal ASSERT has ended a test early, so the next test does not start with
    // this one's resources.
    void TearDown() override { Resources::destroyAll(); }
    static Color32 code(int x, int y) { return tracerCode(x, y); }
    static Ref<Picture> tracer(int w, int h) { return tracerPicture(w, h); }
};

// One expectation: output pixel (outX, outY) must carry the code of input pixel (inX, inY). Rows
// count from the bottom, so in the 3x2 turn the input's top-left (0, 1) arrives at the output's
// bottom-left (0, 0).
struct Probe {
    int outX, outY, inX, inY;
};

TEST_F(PictureTransforms, QuarterTurnAndHalvingPlacePixelsAsDocumented) {
    struct Case {
        const char* what;
        int w, h;
        std::function<Ref<Picture>(const Picture&)> apply;
        int outW, outH;
        std::vector<Probe> probes;
    };
    auto turn = [](const Picture& p) { return rotateTexture(p); };
    // The result's sides are divided by two and rounded up, and output column j reads input column
    // floor(j / outW * w). For 5 wide the output is 3 wide and column 2 reads floor(2 / 3 * 5) =
    // 3, not 4.
    auto halve = [](const Picture& p) { return minature(p, 2); };
    const std::vector<Case> cases = {
        // Counter-clockwise: the top row becomes the left column, the left column the bottom row.
        {"turn 3x2", 3, 2, turn, 2, 3, {{0, 0, 0, 1}, {0, 2, 2, 1}, {1, 0, 0, 0}, {1, 2, 2, 0}, {0, 1, 1, 1}}},
        {"turn 1x1", 1, 1, turn, 1, 1, {{0, 0, 0, 0}}},
        {"turn 1x4", 1, 4, turn, 4, 1, {{3, 0, 0, 0}, {0, 0, 0, 3}}},
        {"halve 5x3 rounds sizes up", 5, 3, halve, 3, 2, {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 1, 3, 1}}},
        {"halve 1x1", 1, 1, halve, 1, 1, {{0, 0, 0, 0}}},
        // 7 / 23 rounded to float, times 46, is just under 14: single precision lands on column 13.
        {"halve 46 wide in single precision", 46, 2, halve, 23, 1, {{6, 0, 12, 0}, {7, 0, 13, 0}, {8, 0, 16, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<Picture> in = tracer(c.w, c.h);
        Ref<Picture> out = c.apply(*in);
        ASSERT_TRUE(out);
        // Holds for the 1x1 cases too: a transform that changes nothing must still return a new
        // picture.
        EXPECT_NE(out.get(), in.get());
        EXPECT_TRUE(in) << "the input stays alive";
        EXPECT_EQ(out->width(), c.outW);
        EXPECT_EQ(out->height(), c.outH);
        EXPECT_EQ(out->format(), PixelFormat::RGBA8);
        EXPECT_FALSE(out->mipmaps());
        for (const auto& p : c.probes)
            EXPECT_EQ(out->getPixel32(p.outX, p.outY), code(p.inX, p.inY))
                << "output (" << p.outX << ", " << p.outY << ")";
    }
}

TEST_F(PictureTransforms, HalvingTakesTheFloatProductNotTheExactMultiple) {
    // Every column the exact arithmetic would give, against the single-precision one.
    const int w = 46;
    Ref<Picture> out = minature(*tracer(w, 1), 2);
    int shortColumns = 0;
    for (int j = 0; j < out->width(); ++j) {
        // The order matters: dividing first leaves the rounding error that the test is about.
        // Multiplying first would give 7 * 46 / 23 = 14 exactly, where this yields 13.
        const float product = (static_cast<float>(j) / 23.0f) * static_cast<float>(w);
        const int expected = static_cast<int>(std::floor(product));
        // The red channel of the code carries the source column, so it can be compared with a
        // column number directly.
        EXPECT_EQ(out->getPixel32(j, 0).r, expected) << "column " << j;
        if (expected != 2 * j) ++shortColumns;
    }
    // Guards the test itself: if no column fell short of 2 * j, the loop above would pass for
    // exact arithmetic as well.
    EXPECT_GT(shortColumns, 0) << "the case no longer shows the single-precision rounding";
}

TEST_F(PictureTransforms, FloatAndByteGridsTurnAlikeAndFourTurnsRestore) {
    const int w = 3, h = 2;
    std::vector<Color> floats;
    std::vector<Color32> bytes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bytes.push_back(code(x, y));
            // The same code as a float colour. The comparison below needs the trip through Color
            // and back to return the identical bytes.
            floats.push_back(code(x, y).toColor());
        }
    auto f = rotateTextureGrid(floats, w, h);
    auto b = rotateTextureGrid(bytes, w, h);
    // Fatal, because the loop below indexes both grids by the first one's size.
    ASSERT_EQ(f.size(), b.size());
    for (size_t i = 0; i < f.size(); ++i) EXPECT_EQ(Color32::from(f[i]), b[i]) << i;

    std::vector<Color32> turned = bytes;
    int cw = w, ch = h;
    for (int t = 0; t < 4; ++t) {
        turned = rotateTextureGrid(turned, cw, ch);
        // Each quarter turn exchanges the sides, 3x2 to 2x3 and back, and the next call needs the
        // current ones to find its rows.
        std::swap(cw, ch);
    }
    EXPECT_EQ(turned, bytes);
}

// Only the exact strings "90", "180" and "270" turn the picture. The empty string, "-90" and "90 "
// with its trailing space leave it merely halved.
TEST_F(PictureTransforms, OrientationNamesTheClockwiseTurnAfterHalving) {
    // Even sides halve without rounding, and the unequal results 5 and 3 make a missing exchange
    // of width and height show up.
    const int w = 10, h = 6;  // halved: 5 x 3
    const int hw = 5, hh = 3;
    struct Case {
        std::string orientation;
        int outW, outH;
        // Where the halved picture's pixel (x, y) ends up.
        std::function<std::pair<int, int>(int, int)> place;
    };
    const std::vector<Case> cases = {
        {"0", hw, hh,
         [](int x, int y) {
             return std::pair{x, y};
         }},
        {"", hw, hh,
         [](int x, int y) {
             return std::pair{x, y};
         }},
        {"-90", hw, hh,
         [](int x, int y) {
             return std::pair{x, y};
         }},
        {"90 ", hw, hh,
         [](int x, int y) {
             return std::pair{x, y};
         }},
        {"270", hh, hw,
         [](int x, int y) {
             // With hh = 3, halved pixel (0, 0) goes to (2, 0): the bottom-left corner moves to
             // the bottom right.
             return std::pair{hh - 1 - y, x};
         }},  // counter-clockwise
        {"180", hw, hh,
         [](int x, int y) {
             return std::pair{hw - 1 - x, hh - 1 - y};
         }},
        {"90", hh, hw,
         [](int x, int y) {
             // With hw = 5, halved pixel (0, 0) goes to (0, 4): the bottom-left corner moves to
             // the top left.
             return std::pair{y, hw - 1 - x};
         }},  // clockwise
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("orientation \"" + c.orientation + "\"");
        Ref<Picture> in = tracer(w, h);
        // Must come before the combined call, which destroys its input.
        Ref<Picture> halved = minature(*in, 2);
        Ref<Picture> out = minatureAndRotate(in, 2, c.orientation);
        ASSERT_TRUE(out);
        EXPECT_FALSE(in) << "the input is destroyed";
        ASSERT_EQ(out->width(), c.outW);
        ASSERT_EQ(out->height(), c.outH);
        for (int y = 0; y < hh; ++y)
            for (int x = 0; x < hw; ++x) {
                auto [ox, oy] = c.place(x, y);
                EXPECT_EQ(out->getPixel32(ox, oy), halved->getPixel32(x, y)) << "halved (" << x << ", " << y << ")";
            }
    }
}

TEST_F(PictureTransforms, ARectangleCopyRepeatsEveryEdgeAndConvertsEveryFormatByOneRule) {
    // A 3 x 2 source copied from (-1, -1) into 5 x 4: one column and row beyond each edge.
    const Color32 px[2][3] = {{{10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}},
                              {{130, 140, 150, 160}, {170, 180, 190, 200}, {210, 220, 230, 240}}};
    // What a format keeps of a colour: RGB8 is opaque, A8 is white with the alpha.
    auto kept = [](PixelFormat f, Color32 c) {
        if (f == PixelFormat::RGB8) c.a = 255;
        if (f == PixelFormat::A8) c = {255, 255, 255, c.a};
        return c;
    };
    const PixelFormat formats[] = {PixelFormat::RGBA8, PixelFormat::RGB8, PixelFormat::A8};
    for (PixelFormat from : formats)
        for (PixelFormat to : formats) {
            SCOPED_TRACE(testing::Message() << "from " << int(from) << " to " << int(to));
            Ref<Picture> source = Picture::create(3, 2, from, false);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) source->setPixel32(x, y, px[y][x]);
            Ref<Picture> out = Picture::create(5, 4, to, false);
            copyPixelRect(*source, -1, -1, *out);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x) {
                    // Output (x, y) reads source (x - 1, y - 1) held within the picture: (0, 0)
                    // gives px[0][0], and (4, 3) asks for (3, 2) and gives px[1][2].
                    const Color32 want = kept(to, kept(from, px[std::clamp(y - 1, 0, 1)][std::clamp(x - 1, 0, 2)]));
                    ASSERT_EQ(out->getPixel32(x, y), want) << x << "," << y;
                }
        }
    // Spot check of the clip's case: RGBA read into RGB keeps the colour, drops the alpha.
    Ref<Picture> rgba = Picture::create(3, 2, PixelFormat::RGBA8, false);
    rgba->setPixel32(2, 1, {210, 220, 230, 240});
    Ref<Picture> rgb = Picture::create(2, 2, PixelFormat::RGB8, false);
    // Starts on the source's last pixel, so output (1, 1) asks for (3, 2) and gets (2, 1)
    // repeated.
    copyPixelRect(*rgba, 2, 1, *rgb);
    EXPECT_EQ(rgb->getPixel32(1, 1), Color32(210, 220, 230, 255)) << "beyond the top-right corner";
}

}  // namespace gz::test
