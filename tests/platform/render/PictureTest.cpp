/*
 * Checks a picture's pixel store, the premultiplied copy made from it, and its PNG reading and
 * writing. Writes go to the store, whose rows run from the bottom with straight alpha; apply()
 * then refreshes the copy, whose rows run from the top, and gives it a new version, from which
 * changedSince() works out the area to redo. Many expectations therefore flip y, and those on the
 * copy need an apply() first, except after setFromPremultiplied(). The tests share the log and the
 * resource registry, which the fixture resets around each of them.
 */
#include "platform/render/Picture.h"

#include <gtest/gtest.h>
#include <spng.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include "platform/core/Log.h"
#include "support/PngFiles.h"

namespace gz {
namespace {

class PictureTest : public ::testing::Test {
protected:
    // The log is shared by the whole process; without clearing it, the exact line count in
    // SizeMismatchIsLoggedAndIgnored would include lines from earlier tests.
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
    }
    // Pictures are counted in a registry that outlives a test, and RefusesHugeAndBrokenFiles
    // expects an exact count, so each test has to leave it empty.
    void TearDown() override { Resources::destroyAll(); }

    // A picture whose every pixel differs, so that any misplaced row or column shows.
    static Ref<Picture> patterned(int w, int h, PixelFormat format) {
        // Values wrap at 256 in the casts. Pixel (4, 2) of a 5 x 3 picture gets red 150, green
        // 113, blue 11 and alpha 255 - 4 - 22 = 229; an A8 picture keeps just that alpha. Nothing
        // is applied here, so the caller does that where it needs premultiplied pixels.
        Ref<Picture> p = Picture::create(w, h, format);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p->setPixel32(
                    x, y, {uint8_t(x * 37 + y), uint8_t(y * 53 + 7), uint8_t(x * y + 3), uint8_t(255 - x - 11 * y)});
        return p;
    }
};

TEST_F(PictureTest, PixelsRoundTripInBothFormats) {
    for (PixelFormat format : {PixelFormat::RGBA8, PixelFormat::RGB8}) {
        const bool rgb = format == PixelFormat::RGB8;
        Ref<Picture> p = patterned(5, 3, format);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                // RGB8 has no room for the alpha written, so it reads back as 255.
                Color32 want{uint8_t(x * 37 + y), uint8_t(y * 53 + 7), uint8_t(x * y + 3),
                             uint8_t(rgb ? 255 : 255 - x - 11 * y)};
                EXPECT_EQ(p->getPixel32(x, y), want) << x << "," << y << (rgb ? " rgb" : " rgba");
                EXPECT_EQ(p->getPixel(x, y), want.toColor());
            }
        }
        // Whole arrays hold rows from the bottom: index x + y * width.
        std::vector<Color32> all = p->getPixels32();
        ASSERT_EQ(all.size(), 15u);
        EXPECT_EQ(all[2 + 1 * 5], p->getPixel32(2, 1));
        Ref<Picture> q = Picture::create(5, 3, format);
        q->setPixels32(all);
        EXPECT_EQ(q->raw(), p->raw());
        // The same trip through floats: byte / 255 must round back to the byte it came from, or
        // the stores would differ.
        q->setPixels(p->getPixels());
        EXPECT_EQ(q->raw(), p->raw());
    }
}

TEST_F(PictureTest, FloatChannelsClampAndRoundToNearest) {
    struct Case {
        float value;
        uint8_t byte;
    };
    // Halves go up: 0.5 * 255 = 127.5 becomes 128, while 0.498 * 255 = 126.99 becomes 127. NaN
    // needs its own case because it compares false with everything, so it can slip through a
    // clamp, and converting it to an integer is undefined.
    const Case cases[] = {
        {0.5f, 128}, {0.498f, 127}, {3.0f / 255, 3}, {3.49f / 255, 3}, {3.51f / 255, 4},
        {-0.25f, 0}, {1.5f, 255},   {1.0f, 255},     {0.0f, 0},        {std::numeric_limits<float>::quiet_NaN(), 0}};
    Ref<Picture> p = Picture::create(1, 1);
    for (const Case& c : cases) {
        p->setPixel(0, 0, {c.value, c.value, c.value, c.value});
        EXPECT_EQ(p->getPixel32(0, 0), Color32(c.byte, c.byte, c.byte, c.byte)) << c.value;
    }
}

TEST_F(PictureTest, OutOfRangeCoordinatesClampOrWrap) {
    // The first three checks rely on clamping being the wrap mode a new picture starts with.
    Ref<Picture> p = patterned(4, 3, PixelFormat::RGBA8);
    EXPECT_EQ(p->getPixel32(-5, 1), p->getPixel32(0, 1));
    EXPECT_EQ(p->getPixel32(9, 9), p->getPixel32(3, 2));
    EXPECT_EQ(p->getPixel32(2, -1), p->getPixel32(2, 0));
    p->wrap = WrapMode::Repeat;
    EXPECT_EQ(p->getPixel32(-1, 0), p->getPixel32(3, 0));
    EXPECT_EQ(p->getPixel32(4, 3), p->getPixel32(0, 0));
    // A negative coordinate needs more than %, which gives -4 % 3 = -1 in C++; the wrapped row is
    // -4 + 6 = 2.
    EXPECT_EQ(p->getPixel32(1, -4), p->getPixel32(1, 2));
    p->wrap = WrapMode::Clamp;
    // Writes follow the same rule as reads: (10, -10) lands on the corner (3, 0).
    p->setPixel32(10, -10, {1, 2, 3, 4});
    EXPECT_EQ(p->getPixel32(3, 0), Color32(1, 2, 3, 4));
}

TEST_F(PictureTest, SizeMismatchIsLoggedAndIgnored) {
    Ref<Picture> p = patterned(4, 3, PixelFormat::RGBA8);
    const std::vector<uint8_t> before = p->raw();
    // One pixel too few here and one too many below, against the 12 the picture holds; each call
    // must log one line and write nothing.
    p->setPixels32(std::vector<Color32>(11, Color32(9, 9, 9, 9)));
    p->setPixels(std::vector<Color>(13, Color::white()));
    EXPECT_EQ(p->raw(), before);
    EXPECT_EQ(Log::lines().size(), 2u);
    EXPECT_TRUE(Log::contains("11 pixels given, 4 x 3 expected"));
}

TEST_F(PictureTest, ApplyPremultipliesWithRoundingAndFlipsRows) {
    // Every (channel, alpha) pair once: x is the channel value, y the alpha.
    Ref<Picture> p = Picture::create(256, 256);
    // There is no premultiplied copy until the first apply().
    EXPECT_TRUE(p->premultiplied().empty());
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) p->setPixel32(c, a, {uint8_t(c), uint8_t(255 - c), uint8_t(c / 2), uint8_t(a)});
    p->apply();
    ASSERT_EQ(p->premultiplied().size(), 256u * 256u);
    // The exact product rounded to nearest: channel 200 at alpha 128 is 25600 / 255 = 100.39, so
    // 100.
    auto premul = [](int c, int a) { return uint32_t(std::lround(c * a / 255.0)); };
    int wrong = 0;
    for (int a = 0; a < 256; ++a) {
        for (int c = 0; c < 256; ++c) {
            // Alpha a was written to row a from the bottom, which is row 255 - a of the copy.
            uint32_t v = p->premultiplied()[size_t(255 - a) * 256 + c];  // rows from the top
            uint32_t want = uint32_t(a) << 24 | premul(c, a) << 16 | premul(255 - c, a) << 8 | premul(c / 2, a);
            wrong += v != want;
        }
    }
    EXPECT_EQ(wrong, 0);

    Ref<Picture> rgb = patterned(3, 2, PixelFormat::RGB8);
    rgb->apply();
    Color32 c = rgb->getPixel32(1, 1);
    // Index 1 is the second pixel of the top row, (1, 1) in a picture two rows high. Without an
    // alpha channel the colours pass unscaled under alpha 255.
    EXPECT_EQ(rgb->premultiplied()[1], 0xff000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
}

TEST_F(PictureTest, WritesShowOnlyAfterApplyAndVersionsNeverRepeat) {
    Ref<Picture> a = Picture::create(2, 2), b = Picture::create(2, 2);
    a->apply();
    b->apply();
    const uint64_t va = a->version();
    // Versions differ between pictures too, so a version alone can tell which picture's pixels it
    // stands for.
    EXPECT_NE(va, b->version());
    a->setPixel32(0, 1, {255, 0, 0, 255});
    // Pixel (0, 1) is in the top row, so it has index 0 in the copy, which still holds the cleared
    // pixel from before the write.
    EXPECT_EQ(a->premultiplied()[0], 0u);
    a->apply();
    EXPECT_GT(a->version(), va);
    EXPECT_EQ(a->premultiplied()[0], 0xffff0000u);
}

TEST_F(PictureTest, ReadsBackPremultipliedFrames) {
    // Frame rows from the top, premultiplied; the picture keeps straight alpha, rows from the bottom.
    const std::vector<uint32_t> frame = {0xff102030u, 0x80402010u, 0x00000000u, 0xffffffffu};
    Ref<Picture> p = Picture::create(2, 2);
    // The 8 is the row stride in bytes, two pixels of four bytes.
    p->setFromPremultiplied(frame.data(), 8);
    EXPECT_EQ(p->getPixel32(0, 1), Color32(0x10, 0x20, 0x30, 0xff));
    // Dividing alpha back out rounds to nearest: 0x40 * 255 / 0x80 = 127.5 becomes 0x80, and 0x20
    // gives 63.75, so 0x40.
    EXPECT_EQ(p->getPixel32(1, 1), Color32(0x80, 0x40, 0x20, 0x80));
    EXPECT_EQ(p->getPixel32(0, 0), Color32(0, 0, 0, 0));
    // The frame serves as the premultiplied copy at once, without an apply().
    EXPECT_EQ(p->premultiplied(), frame);
}

// ---------------------------------------------------------------------------------------------
// Partial apply, row view, single-channel pictures

TEST_F(PictureTest, ApplyRectRefreshesOnlyThatRectangle) {
    for (PixelFormat format : {PixelFormat::RGBA8, PixelFormat::RGB8, PixelFormat::A8}) {
        Ref<Picture> p = patterned(9, 7, format);
        p->apply();
        const std::vector<uint32_t> before = p->premultiplied();
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) p->setPixel32(x, y, {10, 20, 30, 40});
        // Reaches past the right edge: clipped to columns 6..8, rows 2..4.
        p->apply({6, 2, 10, 3});
        // A 1 x 1 picture of the same format supplies the expected value, so the test needn't know
        // how each format turns this colour into a premultiplied pixel.
        Ref<Picture> one = Picture::create(1, 1, format);
        one->setPixel32(0, 0, {10, 20, 30, 40});
        one->apply();
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 9; ++x) {
                const size_t i = size_t(6 - y) * 9 + x;  // premultiplied rows run from the top
                const bool inside = x >= 6 && y >= 2 && y < 5;
                EXPECT_EQ(p->premultiplied()[i], inside ? one->premultiplied()[0] : before[i])
                    << x << "," << y << " format " << int(format);
            }
        }
    }
}

TEST_F(PictureTest, ChangedSinceReportsWhatARendererMustRedo) {
    Ref<Picture> p = Picture::create(100, 80), other = Picture::create(4, 4);
    // The first apply is whole even when a rectangle is asked for.
    p->apply({10, 10, 5, 5});
    // Version 0 stands for a reader that has seen nothing yet, so the answer is the whole picture.
    EXPECT_EQ(p->changedSince(0), p->bounds());
    EXPECT_EQ(p->premultiplied().size(), 100u * 80u);
    const uint64_t v1 = p->version();
    EXPECT_TRUE(p->changedSince(v1).empty());

    p->apply({10, 20, 5, 5});
    const uint64_t v2 = p->version();
    p->apply({40, 2, 10, 3});
    p->apply({});  // nothing to do: no new version
    EXPECT_EQ(p->changedSince(v2), (PixelRect{40, 2, 10, 3}));
    // The smallest rectangle around both applies: columns 10 to 49 and rows 2 to 24, which also
    // takes in pixels neither of them touched.
    EXPECT_EQ(p->changedSince(v1), (PixelRect{10, 2, 40, 23}));
    // Flipped for rows counted from the top: 80 - 2 - 3 = 75.
    EXPECT_EQ(p->changedSince(v2).fromTop(80), (PixelRect{40, 75, 10, 3}));

    other->apply();
    EXPECT_EQ(p->changedSince(other->version()), p->bounds());  // not one of p's versions

    // Only the latest applies are kept; a version older than that record asks for everything.
    for (int i = 0; i < 40; ++i) p->apply({i, 0, 1, 1});
    // The rectangles since v2 would join to {0, 0, 50, 5}. Getting the full bounds shows that
    // forty applies have pushed v2 out of the record, where a partial answer would miss changes.
    EXPECT_EQ(p->changedSince(v2), p->bounds());
    const uint64_t v3 = p->version();
    p->apply({1, 1, 2, 2});
    EXPECT_EQ(p->changedSince(v3), (PixelRect{1, 1, 2, 2}));
    p->apply();
    // A whole apply after v3 outweighs the small rectangle recorded before it.
    EXPECT_EQ(p->changedSince(v3), p->bounds());
}

TEST_F(PictureTest, ASharedStoreKeepsItsPixelsWhateverThePictureWrites) {
    // Each way of writing, after the store was handed out: the store shared stays as it was.
    const std::function<void(Picture&)> writes[] = {
        [](Picture& p) { p.setPixel32(1, 0, {50, 60, 70, 80}); },
        [](Picture& p) { p.rowMutable(0)[4] = 50; },
        [](Picture& p) { p.rawMutable()[4] = 50; },
        [](Picture& p) { p.setPixels32(std::vector<Color32>(6, Color32{50, 0, 0, 0})); },
    };
    // Each write gets a fresh picture, as the first write after share() is the one that has to
    // part from the shared store. Byte 4 in the lambdas is the red of pixel (1, 0), which the last
    // check reads.
    for (size_t i = 0; i < std::size(writes); ++i) {
        Ref<Picture> p = Picture::create(3, 2);
        p->setPixel32(1, 0, {1, 2, 3, 4});
        const std::shared_ptr<const std::vector<uint8_t>> shared = p->share();
        // A copy of the bytes, since comparing the shared store with itself would prove nothing.
        const std::vector<uint8_t> before = *shared;
        writes[i](*p);
        EXPECT_EQ(*shared, before) << "write " << i;
        EXPECT_EQ(p->getPixel32(1, 0).r, 50) << "write " << i;
    }
    // Once nothing else holds the store, writes go to it in place: no copy per write.
    Ref<Picture> p = Picture::create(3, 2);
    // The returned pointer is dropped at once, leaving the picture as the sole owner again.
    p->share();
    // The address shows whether a copy was made: a new store would have its bytes elsewhere.
    const uint8_t* store = p->raw().data();
    p->setPixel32(0, 0, {1, 1, 1, 1});
    EXPECT_EQ(p->raw().data(), store);
}

TEST_F(PictureTest, RowViewWritesThePixelStore) {
    Ref<Picture> p = Picture::create(3, 2, PixelFormat::RGB8);
    ASSERT_EQ(p->rowMutable(1).size(), 9u);
    p->rowMutable(1)[6] = 200;  // pixel (2, 1), red
    EXPECT_EQ(p->getPixel32(2, 1), Color32(200, 0, 0, 255));
    // Rows outside the picture give an empty view, unlike pixel coordinates, which clamp or wrap.
    EXPECT_TRUE(p->rowMutable(2).empty());
    EXPECT_TRUE(p->row(-1).empty());

    // 3 x 2 RGBA needs 24 bytes; one byte short is refused.
    EXPECT_FALSE(Picture::adopt(3, 2, PixelFormat::RGBA8, std::vector<uint8_t>(23)));
    // The store's first byte is the bottom row, so 9 belongs to y = 1.
    Ref<Picture> adopted = Picture::adopt(1, 2, PixelFormat::A8, {7, 9});
    ASSERT_TRUE(adopted);
    EXPECT_EQ(adopted->getPixel32(0, 1), Color32(255, 255, 255, 9));
}

TEST_F(PictureTest, SingleChannelPicturesHoldAlphaAndDrawAsCoverage) {
    Ref<Picture> mask = Picture::create(2, 2, PixelFormat::A8);
    EXPECT_EQ(mask->raw().size(), 4u);
    mask->setPixel32(1, 0, {12, 34, 56, 78});
    mask->setPixel(0, 1, {0, 0, 0, 0.5f});
    // The colour written is dropped and reads as white; just the alpha is stored.
    EXPECT_EQ(mask->getPixel32(1, 0), Color32(255, 255, 255, 78));
    EXPECT_EQ(mask->getPixel(0, 1), Color(1, 1, 1, 128 / 255.0f));
    // Bottom row first: 78 at index 1 is pixel (1, 0), and 0.5 stored as 128 at index 2 is pixel
    // (0, 1).
    EXPECT_EQ(mask->raw(), (std::vector<uint8_t>{0, 78, 128, 0}));
    mask->setPixels32(std::vector<Color32>(4, Color32(0, 0, 0, 5)));
    EXPECT_EQ(mask->raw(), std::vector<uint8_t>(4, 5));
    mask->apply();
    EXPECT_EQ(mask->premultiplied()[0], 0x05050505u);  // premultiplied white at alpha 5

    const std::vector<uint32_t> frame = {0x80402010u, 0u, 0xffffffffu, 0x10101010u};
    mask->setFromPremultiplied(frame.data(), 8);
    // Only the frame's alpha bytes are kept, with the rows turned over: the frame's second row,
    // 255 and 16, comes first.
    EXPECT_EQ(mask->raw(), (std::vector<uint8_t>{255, 16, 128, 0}));
}

// ---------------------------------------------------------------------------------------------
// PNG

TEST_F(PictureTest, PngRoundTripKeepsPixelsAndFormat) {
    for (PixelFormat format : {PixelFormat::RGBA8, PixelFormat::RGB8}) {
        Ref<Picture> p = patterned(7, 5, format);
        std::vector<uint8_t> png = p->encodePng();
        ASSERT_FALSE(png.empty());
        std::string error;
        // The last argument keeps a file without alpha as RGB8; without it the format check would
        // fail for RGB8.
        Ref<Picture> back = Picture::decodePng(png, &error, true);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->format(), format);
        EXPECT_EQ(back->width(), 7);
        EXPECT_EQ(back->height(), 5);
        EXPECT_EQ(back->raw(), p->raw());
        // Without keepRgb every picture comes back RGBA, opaque where the file has no alpha.
        Ref<Picture> rgba = Picture::decodePng(png);
        ASSERT_TRUE(rgba);
        EXPECT_EQ(rgba->format(), PixelFormat::RGBA8);
        EXPECT_EQ(rgba->getPixels32(), p->getPixels32());
    }
}

TEST_F(PictureTest, PngRoundTripInEveryFormat) {
    struct Case {
        PixelFormat format;
        uint8_t colorType;
    };
    for (const Case& c : {Case{PixelFormat::RGBA8, 6}, Case{PixelFormat::RGB8, 2}, Case{PixelFormat::A8, 0}}) {
        Ref<Picture> p = patterned(13, 6, c.format);
        std::vector<uint8_t> png = p->encodePng();
        // Guards the index below. Byte 25 is 8 of signature, 4 of length, 4 of chunk type, 8 of
        // width and height, and 1 of bit depth further on.
        ASSERT_GT(png.size(), 26u);
        EXPECT_EQ(png[25], c.colorType);  // IHDR colour type: grey, truecolour or truecolour + alpha
        std::string error;
        Ref<Picture> back = Picture::decodePngAs(png, c.format, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->format(), c.format);
        EXPECT_EQ(back->raw(), p->raw()) << int(c.format);
    }
    // Colour files asked for as a single channel give their luma.
    Ref<Picture> colour = Picture::create(1, 1, PixelFormat::RGB8);
    colour->setPixel32(0, 0, {255, 0, 0, 255});
    Ref<Picture> grey = Picture::decodePngAs(colour->encodePng(), PixelFormat::A8);
    ASSERT_TRUE(grey);
    // Red weighs 0.299 in the luma: 255 * 0.299 = 76.2.
    EXPECT_EQ(grey->raw(), std::vector<uint8_t>{76});
}

TEST_F(PictureTest, PngFilesStoreTheTopRowFirst) {
    Ref<Picture> p = patterned(3, 4, PixelFormat::RGB8);
    std::vector<uint8_t> png = p->encodePng(9);
    // Read with spng directly, because Picture::decodePng turns the rows over again and would hide
    // a file written upside down.
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    std::vector<uint8_t> rows(3 * 4 * 3);
    ASSERT_EQ(spng_decode_image(ctx, rows.data(), rows.size(), SPNG_FMT_RGB8, 0), 0);
    spng_ctx_free(ctx);
    Color32 top = p->getPixel32(2, 3);
    // Byte 6 starts the third pixel of the file's first row, which is (2, 3) in the picture.
    EXPECT_EQ(rows[6], top.r);
    EXPECT_EQ(rows[7], top.g);
    EXPECT_EQ(rows[8], top.b);
}

TEST_F(PictureTest, DecodesEveryColourTypeAndDepth) {
    // Two rows of four pixels, written top row first; expected pixels are given top row first too.
    using C = Color32;
    spng_trns greyKey{};
    // The key is a raw sample, compared before widening: at depth 4 it hides samples of 3, which
    // still show their grey 3 * 17 = 51, with alpha 0.
    greyKey.gray = 3;
    spng_trns rgbKey{};
    rgbKey.red = 1, rgbKey.green = 2, rgbKey.blue = 3;
    spng_trns paletteAlpha{};
    // Alpha is given for the first two palette entries; those after them stay opaque.
    paletteAlpha.n_type3_entries = 2;
    paletteAlpha.type3_alpha[0] = 0, paletteAlpha.type3_alpha[1] = 128;
    const std::vector<spng_plte_entry> palette = {
        {10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255}, {200, 210, 220, 255}};
    struct Case {
        const char* name;
        uint8_t colorType, depth;
        std::vector<uint8_t> rows;
        std::vector<C> want;
        const spng_trns* trns = nullptr;
        bool usesPalette = false;
        // The default suits files with alpha or a transparent key; opaque cases have to name RGB8.
        PixelFormat formatWithKeepRgb = PixelFormat::RGBA8;
    };
    // Samples below 8 bits are packed from the high bit, and each row starts on a new byte, so the
    // low half of "grey 1" bytes is padding. Depth 2 widens by 85: 2 becomes 170. At 16 bits the
    // high byte is taken without rounding: blue 0x00ff in "rgba 16" is expected as 0, though
    // rounding would give 1.
    const std::vector<Case> cases = {
        {"grey 1",
         0,
         1,
         {0b10100000, 0b01010000},
         {C(255, 255, 255), C(0, 0, 0), C(255, 255, 255), C(0, 0, 0), C(0, 0, 0), C(255, 255, 255), C(0, 0, 0),
          C(255, 255, 255)},
         nullptr,
         false,
         PixelFormat::RGB8},
        {"grey 2",
         0,
         2,
         {0b00011011, 0b11100100},
         {C(0, 0, 0), C(85, 85, 85), C(170, 170, 170), C(255, 255, 255), C(255, 255, 255), C(170, 170, 170),
          C(85, 85, 85), C(0, 0, 0)},
         nullptr,
         false,
         PixelFormat::RGB8},
        {"grey 4 with key",
         0,
         4,
         {0x0f, 0x3c, 0x12, 0x30},
         {C(0, 0, 0), C(255, 255, 255), C(51, 51, 51, 0), C(204, 204, 204), C(17, 17, 17), C(34, 34, 34),
          C(51, 51, 51, 0), C(0, 0, 0)},
         &greyKey},
        {"grey 8",
         0,
         8,
         {0, 1, 128, 255, 7, 8, 9, 10},
         {C(0, 0, 0), C(1, 1, 1), C(128, 128, 128), C(255, 255, 255), C(7, 7, 7), C(8, 8, 8), C(9, 9, 9),
          C(10, 10, 10)},
         nullptr,
         false,
         PixelFormat::RGB8},
        {"grey 16",
         0,
         16,
         {0xff, 0xff, 0x80, 0x00, 0x00, 0x00, 0x12, 0x34, 0xab, 0xcd, 0x01, 0x00, 0xfe, 0xff, 0x7f, 0xff},
         {C(255, 255, 255), C(128, 128, 128), C(0, 0, 0), C(18, 18, 18), C(171, 171, 171), C(1, 1, 1), C(254, 254, 254),
          C(127, 127, 127)},
         nullptr,
         false,
         PixelFormat::RGB8},
        {"grey+alpha 8",
         4,
         8,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         {C(1, 1, 1, 2), C(3, 3, 3, 4), C(5, 5, 5, 6), C(7, 7, 7, 8), C(9, 9, 9, 10), C(11, 11, 11, 12),
          C(13, 13, 13, 14), C(15, 15, 15, 16)}},
        {"palette 2 with alpha",
         3,
         2,
         {0b00011011, 0b11100100},
         {C(10, 20, 30, 0), C(40, 50, 60, 128), C(70, 80, 90), C(200, 210, 220), C(200, 210, 220), C(70, 80, 90),
          C(40, 50, 60, 128), C(10, 20, 30, 0)},
         &paletteAlpha,
         true},
        {"palette 8",
         3,
         8,
         {3, 2, 1, 0, 0, 1, 2, 3},
         {C(200, 210, 220), C(70, 80, 90), C(40, 50, 60), C(10, 20, 30), C(10, 20, 30), C(40, 50, 60), C(70, 80, 90),
          C(200, 210, 220)},
         nullptr,
         true,
         PixelFormat::RGB8},
        {"rgb 8 with key",
         2,
         8,
         {1, 2, 3, 4, 5, 6, 1, 2, 3, 7, 8, 9, 9, 9, 9, 1, 2, 4, 0, 0, 0, 255, 255, 255},
         {C(1, 2, 3, 0), C(4, 5, 6), C(1, 2, 3, 0), C(7, 8, 9), C(9, 9, 9), C(1, 2, 4), C(0, 0, 0), C(255, 255, 255)},
         &rgbKey},
        {"rgba 16",
         6,
         16,
         {0xff, 0x00, 0x80, 0x00, 0x00, 0xff, 0x40, 0x00, 0,    0,    0,    0,    0,    0,    0,    0,
          0x11, 0x00, 0x22, 0x00, 0x33, 0x00, 0x44, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
          0x01, 0,    0x02, 0,    0x03, 0,    0x04, 0,    0x05, 0,    0x06, 0,    0x07, 0,    0x08, 0,
          0x10, 0,    0x20, 0,    0x30, 0,    0x40, 0,    0x50, 0,    0x60, 0,    0x70, 0,    0x80, 0},
         {C(255, 128, 0, 64), C(0, 0, 0, 0), C(17, 34, 51, 68), C(255, 255, 255, 255), C(1, 2, 3, 4), C(5, 6, 7, 8),
          C(16, 32, 48, 64), C(80, 96, 112, 128)}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> png = writePng(4, 2, c.colorType, c.depth, c.rows,
                                            c.usesPalette ? palette : std::vector<spng_plte_entry>{}, c.trns);
        std::string error;
        Ref<Picture> p = Picture::decodePng(png, &error);
        ASSERT_TRUE(p) << c.name << ": " << error;
        ASSERT_EQ(p->format(), PixelFormat::RGBA8) << c.name;
        // The expected list starts at the top, so entries 0 to 3 are row y = 1.
        for (int i = 0; i < 8; ++i) EXPECT_EQ(p->getPixel32(i % 4, 1 - i / 4), c.want[i]) << c.name << " pixel " << i;
        Ref<Picture> kept = Picture::decodePng(png, nullptr, true);
        ASSERT_TRUE(kept) << c.name;
        EXPECT_EQ(kept->format(), c.formatWithKeepRgb) << c.name;
        // Keeping RGB changes the store, not what the pixels read as.
        EXPECT_EQ(kept->getPixels32(), p->getPixels32()) << c.name;
    }
}

TEST_F(PictureTest, RefusesHugeAndBrokenFiles) {
    // A valid signature and IHDR declaring 20000 x 20000 pixels; nothing else is needed to refuse it.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G',  '\r', '\n', 0x1a, '\n', 0,    0, 0, 13, 'I', 'H', 'D',
                                'R',  0,   0,   0x4e, 0x20, 0,    0,    0x4e, 0x20, 8, 6, 0,  0,   0};
    // A PNG checksum covers the chunk's type and data, 4 + 13 bytes from offset 12, and is stored
    // high byte first. It has to match, so that the size is what gets the file refused.
    uint32_t crc = uint32_t(crc32(0, png.data() + 12, 17));
    for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(crc >> s));
    std::string error;
    EXPECT_FALSE(Picture::decodePng(png, &error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;

    const std::vector<uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Cleared so that the message checked below must come from this call.
    error.clear();
    EXPECT_FALSE(Picture::decodePng(junk, &error));
    EXPECT_FALSE(error.empty());

    // The signature and header survive the cut, so decoding gets past them and fails on the pixel
    // data.
    std::vector<uint8_t> truncated = patterned(16, 16, PixelFormat::RGBA8)->encodePng();
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(Picture::decodePng(truncated, &error));
    // The one left is the patterned source, still counted though its Ref is gone; a failed decode
    // that kept its picture would raise the number.
    EXPECT_EQ(Resources::liveCount("Picture"), 1u);  // nothing half-made is left behind
}

}  // namespace
}  // namespace gz
