/*
 * Loads one real font and checks each stage from a string to pixels: UTF-8 decoding, advances and
 * line metrics, measuring, line breaking, glyph coverage, and a coverage bitmap composited into a
 * frame. The fixture loads the font before each test and destroys the resources after it, so a
 * test may destroy the font without upsetting the next. Expected sizes and positions are mostly
 * computed from the font's own metrics, which ties measure, layout and render to one another.
 */
#include "platform/render/Font.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/render/Compositor.h"

namespace gz {
namespace {

// The face must be installed at this path, or every test here fails in SetUp. The family name and
// the 0.73 cap-height ratio checked below belong to this face, so another font needs other values.
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        // Clearing keeps a message from an earlier test from satisfying Log::contains in this one.
        Log::clear();
        font = Font::load(kFontPath);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use font without
        // checking it again.
        ASSERT_TRUE(font);
    }
    void TearDown() override { Resources::destroyAll(); }

    // Alignment, wrap and line spacing keep their defaults. The default size of 20 matches the 20
    // that the tests pass to advance and lineHeight, so the two must change together.
    static TextLayoutOptions box(float w, float h, float size = 20) {
        TextLayoutOptions o;
        o.sizePx = size;
        o.boxWidth = w;
        o.boxHeight = h;
        return o;
    }
    // Columns [first, last] and rows that hold ink, in box coordinates.
    struct Ink {
        // The bounds start inverted, so the first ink pixel replaces all four of them.
        int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
        int maxCoverage = 0;
    };
    // Any coverage above 0 counts, faint edge pixels included. Rows are stride bytes apart, not
    // width, and the bitmap's offset is added to each pixel: column 3 of a bitmap with offsetX -2
    // is box column 1.
    static Ink inkOf(const TextBitmap& b) {
        Ink ink;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (int v = b.coverage[size_t(y) * b.stride + x]; v > 0) {
                    ink.x0 = std::min(ink.x0, x + b.offsetX), ink.x1 = std::max(ink.x1, x + b.offsetX);
                    ink.y0 = std::min(ink.y0, y + b.offsetY), ink.y1 = std::max(ink.y1, y + b.offsetY);
                    ink.maxCoverage = std::max(ink.maxCoverage, v);
                }
        return ink;
    }

    Ref<Font> font;
};

TEST_F(FontTest, LoadingIsCachedByPathAndFailuresAreLogged) {
    EXPECT_EQ(Font::load(kFontPath), font);
    EXPECT_EQ(font->familyName(), "DejaVu Sans");
    EXPECT_FALSE(Font::load("/nonexistent/Nothing.ttf"));
    EXPECT_TRUE(Log::contains("/nonexistent/Nothing.ttf"));
    // Destroys the font while the fixture still holds a reference, so the load that follows must
    // not hand back the dead cache entry.
    font->destroy();
    Ref<Font> again = Font::load(kFontPath);
    ASSERT_TRUE(again);
    // The reload makes a new font and does not revive the old one: a handle to a destroyed font
    // stays false.
    EXPECT_FALSE(font);
}

TEST_F(FontTest, AdvancesAndMetricsScaleWithTheSize) {
    const float a20 = font->advance(U'a', 20);
    EXPECT_GT(a20, 8.0f);
    EXPECT_LT(a20, 16.0f);
    EXPECT_GT(font->advance(U'W', 20), font->advance(U'i', 20));
    // Exact doubling means advances are not rounded to whole pixels. An advance of 12.3 rounded to
    // 12 would double to 24, while 24.6 at size 40 would round to 25.
    EXPECT_NEAR(font->advance(U'a', 40), 2 * a20, 1e-4f);
    EXPECT_NEAR(font->lineHeight(40), 2 * font->lineHeight(20), 1e-4f);
    EXPECT_GT(font->lineHeight(20), font->ascender(20));
    // The descender is signed, negative below the baseline.
    EXPECT_LT(font->descender(20), 0.0f);
    // A character the font lacks measures as its missing-glyph box.
    EXPECT_FALSE(font->hasGlyph(0x10fffd));
    EXPECT_GT(font->advance(0x10fffd, 20), 0.0f);
}

TEST_F(FontTest, MeasureTakesTheWidestLineAndCountsLines) {
    TextLayoutOptions o = box(500, 100);
    // The expected width is the bare sum of the advances, with no kerning between these letters.
    const float widest = font->advance('a', 20) + font->advance('b', 20) + font->advance('c', 20);
    Vec2 size = font->measure("ab\nabc", o);
    EXPECT_NEAR(size.x, widest, 0.01f);
    EXPECT_NEAR(size.y, 2 * font->lineHeight(20), 1e-3f);
    // Empty text still takes up one line in height, though it has no width.
    EXPECT_NEAR(font->measure("", o).y, font->lineHeight(20), 1e-3f);
    EXPECT_EQ(font->measure("", o).x, 0.0f);
    o.lineSpacing = 1.5f;
    // Spacing stretches only the steps between lines: one plain line plus two at 1.5 makes 1 + 2 *
    // 1.5 = 4 line heights, not 3 * 1.5 = 4.5.
    EXPECT_NEAR(font->measure("a\nb\nc", o).y, font->lineHeight(20) * 4, 1e-3f);
}

TEST_F(FontTest, LabelInkStaysInsideItsBoxForEachAlignment) {
    struct Case {
        TextLayoutOptions::HAlign h;
        TextLayoutOptions::VAlign v;
    };
    // Three pairs use each horizontal and each vertical value once, not all nine combinations.
    const Case cases[] = {{TextLayoutOptions::HAlign::Left, TextLayoutOptions::VAlign::Top},
                          {TextLayoutOptions::HAlign::Center, TextLayoutOptions::VAlign::Middle},
                          {TextLayoutOptions::HAlign::Right, TextLayoutOptions::VAlign::Bottom}};
    for (const Case& c : cases) {
        TextLayoutOptions o = box(240, 60, 24);
        o.h = c.h;
        o.v = c.v;
        TextBitmap b = font->render("Hello, Gramzel", o);
        ASSERT_FALSE(b.empty());
        EXPECT_EQ(b.stride % 4, 0);
        Ink ink = inkOf(b);
        EXPECT_EQ(ink.maxCoverage, 255);
        EXPECT_GE(ink.x0, 0);
        // Ink bounds are inclusive, so the last column allowed is 239.
        EXPECT_LT(ink.x1, 240);
        EXPECT_GE(ink.y0, 0);
        EXPECT_LT(ink.y1, 60);
        // Side bearings keep the ink a few pixels inside the advance width.
        const float width = font->measure("Hello, Gramzel", o).x;
        EXPECT_NEAR(float(ink.x1 - ink.x0), width, 6.0f);
        // For a measured width of 160 the expected left edges are 0, 40 and 80.
        const float left = c.h == TextLayoutOptions::HAlign::Left     ? 0
                           : c.h == TextLayoutOptions::HAlign::Center ? (240 - width) / 2
                                                                      : 240 - width;
        EXPECT_NEAR(float(ink.x0), left, 3.0f);
        const float height = font->lineHeight(24);
        // Top of the line within the box: for a line height of 28 that is 0, 16 or 32. The
        // baseline lies one ascender below it, and capitals rise 0.73 * 24, about 17.5 pixels,
        // above the baseline.
        const float top = c.v == TextLayoutOptions::VAlign::Top      ? 0
                          : c.v == TextLayoutOptions::VAlign::Middle ? (60 - height) / 2
                                                                     : 60 - height;
        // Capitals reach from the cap height to the baseline; the comma dips below it.
        EXPECT_NEAR(float(ink.y0), top + font->ascender(24) - 0.73f * 24, 2.0f);
        EXPECT_GT(float(ink.y1), top + font->ascender(24));
    }
}

TEST_F(FontTest, WrapBreaksAtSpacesAndOverflowOtherwise) {
    // One pixel wider than "one two", so the first two words fit on a line and the third has to
    // wrap.
    TextLayoutOptions o = box(font->measure("one two", box(0, 0)).x + 1, 100);
    o.wrap = true;
    TextLayout lay = font->layout("one two three", o);
    ASSERT_EQ(lay.lines.size(), 2u);
    EXPECT_EQ(lay.lines[0].count, 7u);  // "one two", the space before "three" dropped
    // A line's first is an index into the glyphs of the whole layout, not into the line.
    EXPECT_EQ(lay.glyphs[lay.lines[1].first].codepoint, U't');
    EXPECT_LE(lay.size.x, o.boxWidth);

    // A word wider than the box is broken between characters.
    TextLayoutOptions narrow = box(font->advance('m', 20) * 3.5f, 100);
    // At 3.5 advances, three letters fit on a line, so eight split into 3, 3 and 2.
    narrow.wrap = true;
    TextLayout broken = font->layout("mmmmmmmm", narrow);
    EXPECT_EQ(broken.lines.size(), 3u);
    EXPECT_LE(broken.size.x, narrow.boxWidth);

    // Without wrap the line overflows: the bitmap reaches past the box and says where it starts.
    o.wrap = false;
    // Centring spreads the excess over both sides, which is why the offset is negative and the
    // right edge also passes the box.
    o.h = TextLayoutOptions::HAlign::Center;
    TextBitmap b = font->render("one two three", o);
    EXPECT_LT(b.offsetX, 0);
    EXPECT_GT(b.offsetX + b.width, int(o.boxWidth));
}

TEST_F(FontTest, Utf8DecodingReplacesEachIllFormedPart) {
    struct Case {
        std::string bytes;
        std::u32string want;
    };
    // A sequence cut short gives one U+FFFD for its valid start, so E2 82 gives one. Bytes that
    // can't begin or continue a valid sequence give one each: C0 AF gives two, ED A0 80 three. The
    // letter after an escape is z because a hex escape would swallow a to f as further digits. The
    // case with a zero byte passes its length, since the string would otherwise end there.
    const Case cases[] = {
        {"za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87", U"zażółć"},
        {"\xe2\x82\xac \xf0\x9f\x98\x80", U"€ 😀"},
        {"a\x80z", U"a\ufffdz"},
        {"a\xffz", U"a\ufffdz"},
        {"\xe2\x82", U"\ufffd"},                            // truncated at the end
        {"\xe2\x82z", U"\ufffdz"},                          // truncated before a letter
        {"\xc0\xaf", U"\ufffd\ufffd"},                      // overlong
        {"\xed\xa0\x80", U"\ufffd\ufffd\ufffd"},            // surrogate
        {"\xf4\x90\x80\x80", U"\ufffd\ufffd\ufffd\ufffd"},  // beyond U+10FFFF
        {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.want) << c.bytes;

    // Broken text still lays out and draws.
    TextLayoutOptions o = box(200, 40);
    EXPECT_NEAR(font->measure("a\xff", o).x, font->advance('a', 20) + font->advance(0xfffd, 20), 0.01f);
    EXPECT_FALSE(font->render("\xe2\x82 ok", o).empty());
}

TEST_F(FontTest, RenderedLabelFillsFramePixelsWithTheTint) {
    TextLayoutOptions o = box(120, 30, 22);
    TextBitmap b = font->render("Hi", o);
    ASSERT_FALSE(b.empty());
    const int w = 130, h = 40;
    std::vector<uint32_t> frame(w * h);
    DrawOp op;
    // The op points straight at the bitmap's bytes, so b must outlive the render call.
    op.source = {nullptr, b.coverage.data(), b.width, b.height, b.stride};
    op.blend = BlendMode::Coverage;
    op.tint = Color(1, 1, 0, 1);
    // Unscaled and moved by whole pixels, so each bitmap pixel lands on exactly one frame pixel
    // and can be compared exactly. The box's corner sits at (5, 5), and the bitmap's own offset is
    // added to that.
    op.sourceToFrame = {1, 0, 0, 1, float(5 + b.offsetX), float(5 + b.offsetY)};
    Compositor compositor(1);
    compositor.render(frame.data(), w, h, w * 4, Color::black(), std::vector<DrawOp>{op});
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            uint32_t v = b.coverage[size_t(y) * b.stride + x];
            // Opaque yellow over black leaves the coverage itself in red and green and nothing in
            // blue: coverage 128 gives 0xff808000.
            uint32_t want = 0xff000000u | v << 16 | v << 8;
            ASSERT_EQ(frame[size_t(5 + b.offsetY + y) * w + 5 + b.offsetX + x], want) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace gz
