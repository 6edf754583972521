// The compositor's own kernels against references: the sampler against pixman's fetchers on
// textured pictures, the vector blend paths against the per-pixel formulas on widths that leave
// pixels over.

#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/render/BlendKernels.h"
#include "platform/render/Sampler.h"

namespace gz {
namespace {

// Random premultiplied pixels with every kind of alpha: opaque, clear and between.
std::vector<uint32_t> texture(int count, uint32_t seed) {
    // The seed fixes the pixels, so a failure repeats on the next run. A quarter of the draws give
    // alpha 255 and a quarter give 0, values that plain random bytes would seldom hit.
    std::mt19937 rng(seed);
    std::vector<uint32_t> px(static_cast<size_t>(count));
    for (uint32_t& p : px) {
        const uint32_t kind = rng() % 4;
        const uint32_t a = kind == 0 ? 255 : kind == 1 ? 0 : rng() % 256;
        // Drawing from 0 to a keeps the pixel premultiplied, where no colour may exceed alpha: a =
        // 100 gives rng() % 101, so 100 itself can come up.
        auto c = [&] { return a == 0 ? 0u : uint32_t(rng() % (a + 1)); };
        p = a << 24 | c() << 16 | c() << 8 | c();
    }
    return px;
}

struct Placement {
    double degrees, scaleX, scaleY;
    bool nearest, repeat;
};

// Frame -> source map of a source centred on the frame, turned and scaled, in pixman's 16.16.
void inverseMap(const Placement& p, int sw, int sh, int fw, int fh, int32_t m[2][3]) {
    const double r = p.degrees * M_PI / 180, c = std::cos(r), s = std::sin(r);
    // source -> frame: translate(-centre), scale, rotate, translate(frame centre)
    const double a = c * p.scaleX, b = s * p.scaleX, cc = -s * p.scaleY, d = c * p.scaleY;
    // Carries the source's centre to the frame's: unturned at scale 1, a source 37 wide on a frame
    // 61 wide gets tx = 30.5 - 18.5 = 12.
    const double tx = fw / 2.0 - (a * sw / 2.0 + cc * sh / 2.0), ty = fh / 2.0 - (b * sw / 2.0 + d * sh / 2.0);
    const double det = a * d - b * cc;
    const double ia = d / det, ib = -b / det, ic = -cc / det, id = a / det;
    // Nearest 1/65536, for negative values too: scale 0.48 gives 65536 / 0.48 = 136533.33, stored
    // as 136533.
    auto fixed = [](double v) { return int32_t(std::llround(v * 65536.0)); };
    // The translation is undone through the inverse matrix, hence the minus: with tx = 12 at scale
    // 1 the row ends in -12 * 65536 = -786432.
    m[0][0] = fixed(ia), m[0][1] = fixed(ic), m[0][2] = fixed(-(ia * tx + ic * ty));
    m[1][0] = fixed(ib), m[1][1] = fixed(id), m[1][2] = fixed(-(ib * tx + id * ty));
}

// Pixman and the sampler get the same pixels and the same already rounded map, so rounding in
// inverseMap can't cause a difference. Each placement is checked three ways: whole rows, rows
// joined from two runs, and coverage taken into a mask.
TEST(KernelReference, SamplerGivesPixmansBytesForEveryTurnScaleFilterAndWrap) {
    const int sw = 37, sh = 23, fw = 61, fh = 47;
    std::vector<uint32_t> src = texture(sw * sh, 3);
    const Placement placements[] = {
        {0, 1.0, 1.0, false, false},   {0, 0.48, 0.48, false, false}, {0, 0.96, 0.96, true, false},
        {0, 2.3, 1.7, false, true},    {0, -1.3, 1.3, false, false},  {17, 1.0, 1.0, false, false},
        {17, 0.7, 0.7, true, true},    {45, 1.6, 1.6, false, true},   {90.01, 1.0, 1.0, false, false},
        {200, 0.55, 2.1, true, false}, {-33, 3.1, 3.1, false, false}, {0, 0.37, 0.37, false, true},
    };
    for (const Placement& p : placements) {
        sample::Source s;
        s.bits = reinterpret_cast<const uint8_t*>(src.data());
        s.width = sw, s.height = sh, s.strideBytes = sw * 4;
        s.nearest = p.nearest, s.repeat = p.repeat;
        inverseMap(p, sw, sh, fw, fh, s.m);

        pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, src.data(), sw * 4);
        // Zeroed first, so that setting the last entry makes the third row 0, 0, 1: an affine map,
        // as the sampler's 2 x 3 matrix implies.
        pixman_transform_t t{};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j) t.matrix[i][j] = s.m[i][j];
        t.matrix[2][2] = pixman_fixed_1;
        pixman_image_set_transform(image, &t);
        pixman_image_set_filter(image, p.nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(image, p.repeat ? PIXMAN_REPEAT_NORMAL : PIXMAN_REPEAT_PAD);
        std::vector<uint32_t> expected(size_t(fw) * fh);
        pixman_image_t* frame = pixman_image_create_bits(PIXMAN_a8r8g8b8, fw, fh, expected.data(), fw * 4);
        pixman_image_composite32(PIXMAN_OP_SRC, image, nullptr, frame, 0, 0, 0, 0, 0, 0, fw, fh);
        // This releases pixman's image objects but not the pixels, which belong to the vectors;
        // expected is still read below.
        pixman_image_unref(frame);
        pixman_image_unref(image);

        sample::ScaledColumns columns;
        // Has to come before the row calls that use columns, and covers the whole frame width so
        // that a run may start at any column. For other maps columns stays unprepared, so the loop
        // below must not touch it.
        if (s.scaleOnly()) columns.prepare(s, 0, fw);
        std::vector<int16_t> scratch;
        std::vector<uint32_t> got(static_cast<size_t>(fw)), spans(static_cast<size_t>(fw));
        size_t differing = 0, spanDiffering = 0;
        for (int y = 0; y < fh; ++y) {
            sample::row(s, 0, y, fw, got.data());
            // Runs that start anywhere give the same pixels as the whole row.
            const int split = (y * 7) % fw;
            // The remainder keeps split below fw: row 0 has an empty first run, row 9 splits at 63
            // % 61 = 2, and the second run has at least one pixel.
            if (s.scaleOnly()) {
                columns.row(s, 0, y, split, spans.data(), scratch);
                columns.row(s, split, y, fw - split, spans.data() + split, scratch);
            } else {
                sample::row(s, 0, y, split, spans.data());
                sample::row(s, split, y, fw - split, spans.data() + split);
            }
            for (int x = 0; x < fw; ++x) {
                // Counted here and checked once per placement, since one wrong rule could
                // otherwise print 61 * 47 = 2867 failures.
                differing += got[size_t(x)] != expected[size_t(y) * fw + x];
                spanDiffering += spans[size_t(x)] != got[size_t(x)];
            }
        }
        EXPECT_EQ(differing, 0u) << p.degrees << " degrees, scale " << p.scaleX << " x " << p.scaleY
                                 << (p.nearest ? ", nearest" : ", bilinear") << (p.repeat ? ", repeat" : ", pad");
        EXPECT_EQ(spanDiffering, 0u) << p.degrees << " degrees, scale " << p.scaleX
                                     << (s.scaleOnly() ? " (scaled)" : "");

        // Coverage alone, of 8-bit rows and of the pixels' alpha, taken into a mask as pixman's IN does.
        const int a8Stride = (sw + 3) & ~3, maskStride = (fw + 3) & ~3;
        // Pixman needs strides in whole 32-bit words, so rows of 37 and 61 bytes take 40 and 64.
        // That makes a8 larger than src, 920 bytes to 851 pixels, hence the remainders below.
        std::vector<uint8_t> a8(size_t(a8Stride) * sh), mask(size_t(maskStride) * fh);
        for (size_t i = 0; i < a8.size(); ++i) a8[i] = uint8_t(src[i % src.size()] >> 8);
        for (size_t i = 0; i < mask.size(); ++i) mask[i] = uint8_t(src[(i * 7) % src.size()] >> 16);
        for (const bool ofA8 : {true, false}) {
            sample::Source c = s;
            if (ofA8) c.bits = a8.data(), c.strideBytes = a8Stride;
            pixman_image_t* coverage =
                ofA8 ? pixman_image_create_bits(PIXMAN_a8, sw, sh, reinterpret_cast<uint32_t*>(a8.data()), a8Stride)
                     : pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, src.data(), sw * 4);
            pixman_image_set_transform(coverage, &t);
            pixman_image_set_filter(coverage, p.nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_set_repeat(coverage, p.repeat ? PIXMAN_REPEAT_NORMAL : PIXMAN_REPEAT_PAD);
            // IN scales what the destination already holds, so want starts as the mask, while mask
            // itself stays unchanged for the comparison.
            std::vector<uint8_t> want = mask;
            pixman_image_t* into =
                pixman_image_create_bits(PIXMAN_a8, fw, fh, reinterpret_cast<uint32_t*>(want.data()), maskStride);
            pixman_image_composite32(PIXMAN_OP_IN, coverage, nullptr, into, 0, 0, 0, 0, 0, 0, fw, fh);
            pixman_image_unref(into);
            pixman_image_unref(coverage);
            std::vector<uint8_t> alpha(static_cast<size_t>(fw));
            size_t coverageDiffering = 0;
            for (int y = 0; y < fh; ++y) {
                const int split = (y * 5) % fw;
                sample::alphaRow(c, ofA8, 0, y, split, alpha.data());
                sample::alphaRow(c, ofA8, split, y, fw - split, alpha.data() + split);
                for (int x = 0; x < fw; ++x) {
                    const size_t at = size_t(y) * maskStride + size_t(x);
                    // alphaRow gives bare coverage, so the mask is multiplied in here. Indexing by
                    // maskStride steps over the three padding bytes of each row.
                    coverageDiffering += blend::mulDiv255(mask[at], alpha[size_t(x)]) != want[at];
                }
            }
            EXPECT_EQ(coverageDiffering, 0u)
                << "coverage of " << (ofA8 ? "8-bit rows" : "alpha") << ", " << p.degrees << " degrees, scale "
                << p.scaleX << " x " << p.scaleY << (p.nearest ? ", nearest" : ", bilinear")
                << (p.repeat ? ", repeat" : ", pad");
        }
    }
}

// The formulas one pixel and one channel at a time, in the integers the kernels promise.

uint32_t referenceBlend(BlendMode mode, uint32_t s, uint32_t d) {
    // Alpha runs through the same loop as the colours: with cs = as and cb = ab each formula
    // yields the union of the two alphas.
    const int as = int(s >> 24), ab = int(d >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int cs = int((s >> shift) & 0xff), cb = int((d >> shift) & 0xff);
        int co;
        if (mode == BlendMode::Over) {
            // Only the backdrop's term is rounded: source 16 at alpha 128 over 96 gives 96 * 127 /
            // 255 = 47.8, so 48 + 16 = 64.
            co = std::min(255, cs + int(std::lround(cb * (255 - as) / 255.0)));
        } else {
            // These modes keep the sum at 255 times the result and round once at the end; rounding
            // term by term could be off by one.
            double v = cs * (255 - ab) + cb * (255 - as);
            if (mode == BlendMode::Multiply) v += cs * cb;
            if (mode == BlendMode::Screen) v = 255.0 * (cs + cb) - cs * cb;
            // The backdrop picks the branch. With both opaque and cs = 100, cb = 50 gives 2 * 100
            // * 50 / 255 = 39, and cb = 200 gives (65025 - 2 * 155 * 55) / 255 = 188.
            if (mode == BlendMode::Overlay) v += 2 * cb <= ab ? 2 * cs * cb : as * ab - 2 * (as - cs) * (ab - cb);
            co = std::clamp(int(std::lround(v / 255.0)), 0, 255);
        }
        out |= uint32_t(co) << shift;
    }
    return out;
}

// Alpha is scaled along with the colours, so the result stays premultiplied: 128 at m = 77 becomes
// 38.65, rounded to 39.
uint32_t scaled(uint32_t s, uint32_t m) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= uint32_t(std::lround(((s >> shift) & 0xff) * m / 255.0)) << shift;
    return out;
}

TEST(KernelReference, BlendSpansMatchTheFormulasOnEveryWidth) {
    const BlendMode modes[] = {BlendMode::Over, BlendMode::Multiply, BlendMode::Overlay, BlendMode::Screen};
    std::mt19937 rng(11);
    // Widths 1 to 13 include every remainder that groups of four or eight pixels can leave.
    for (int width = 1; width <= 13; ++width) {
        for (BlendMode mode : modes) {
            for (uint32_t opacity : {255u, 77u}) {
                for (bool masked : {false, true}) {
                    const std::vector<uint32_t> src = texture(width, rng()), dst = texture(width, rng());
                    std::vector<uint8_t> mask(size_t(width) + 4);
                    for (auto& m : mask) m = uint8_t(rng() % 3 == 0 ? 255 : rng() % 3 == 0 ? 0 : rng() % 256);
                    std::vector<uint32_t> got = dst;
                    blend::compositeSpan(mode, src.data(), masked ? mask.data() : nullptr, opacity, got.data(), width);
                    for (int i = 0; i < width; ++i) {
                        // Mask and opacity are first joined into one rounded factor, which then
                        // scales the pixel; the order matters for the last bit. Mask 128 at
                        // opacity 77 gives 39.
                        const uint32_t m = masked ? uint32_t(std::lround(mask[size_t(i)] * opacity / 255.0)) : opacity;
                        const uint32_t s = m == 255 ? src[size_t(i)] : scaled(src[size_t(i)], m);
                        // The formulas agree with this shortcut: with an empty source just cb *
                        // 255 / 255 remains.
                        const uint32_t want = s == 0 ? dst[size_t(i)] : referenceBlend(mode, s, dst[size_t(i)]);
                        ASSERT_EQ(got[size_t(i)], want) << "width " << width << ", mode " << int(mode) << ", opacity "
                                                        << opacity << (masked ? ", masked" : "") << ", pixel " << i;
                    }
                }
            }
        }
        // The bottom layer straight onto the background.
        const std::vector<uint32_t> src = texture(width, rng());
        for (uint32_t opacity : {255u, 130u}) {
            std::vector<uint32_t> got(static_cast<size_t>(width));
            // Opaque, so the result's alpha must come out as 255 whatever the source's alpha is.
            const uint32_t background = 0xff204060u;
            blend::overBackground(src.data(), opacity, background, got.data(), width);
            for (int i = 0; i < width; ++i) {
                const uint32_t s = opacity == 255 ? src[size_t(i)] : scaled(src[size_t(i)], opacity);
                ASSERT_EQ(got[size_t(i)], referenceBlend(BlendMode::Over, s, background)) << width << ", " << i;
            }
        }
    }
}

}  // namespace
}  // namespace gz
