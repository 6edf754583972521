/*
 * Turns runs of frame pixels into source colours or coverage by walking a 16.16 position across
 * the source, one matrix step per pixel. Each path gets its start from the same helper and splits
 * the position alike into a whole pixel and, when filtering, a 7-bit weight, which keeps their
 * results equal. General maps look up their source rows for each pixel, while scale-only colour
 * maps can use a column table, which must be prepared before any row is read through it. The SSE2
 * branches compute the same integer sums as the plain ones.
 */
#include "platform/render/Sampler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

namespace gz::sample {
namespace {

// Needs a positive size. C++ keeps the dividend's sign in a remainder, so with size 4 an index of
// -1 stays -1 and the second step lifts it to 3; without repeat the same index clamps to 0.
inline int wrapIndex(int v, int size, bool repeat) {
    if (!repeat) return std::clamp(v, 0, size - 1);
    v %= size;
    return v < 0 ? v + size : v;
}

inline const uint32_t* sourceRow(const Source& s, int y) {
    return reinterpret_cast<const uint32_t*>(s.bits + size_t(y) * s.strideBytes);
}

// Start of a row in 16.16 source coordinates at pixel centres, as pixman transforms a point: the
// whole-pixel parts of the products exactly, their fractions summed and rounded once.
inline void startOf(const Source& s, int x, int y, uint32_t& fx, uint32_t& fy) {
    // The products are summed in 64 bits and cut to 32 at the end. With an identity map and x = 3,
    // whole is 196608 and the half-pixel part adds 32768, giving 229376, which is 3.5: the centre
    // of pixel 3.
    auto at = [x, y](const int32_t* m) {
        const int64_t whole = int64_t(m[0]) * x + int64_t(m[1]) * y + m[2];
        return uint32_t(whole + ((int64_t(m[0]) * 0x8000 + int64_t(m[1]) * 0x8000 + 0x8000) >> 16));
    };
    fx = at(s.m[0]);
    fy = at(s.m[1]);
}

// Down each column first (top * (128 - wy) + bottom * wy), then across, truncating once.
inline uint32_t bilinear(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int wx, int wy) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Each column sum is at most 255 * 128 = 32640, and the second blend multiplies by up to
        // 128 more, so shifting by 14 brings the result back to 0..255 with no clamp needed.
        const int l = int((tl >> shift) & 0xff) * (128 - wy) + int((bl >> shift) & 0xff) * wy;
        const int r = int((tr >> shift) & 0xff) * (128 - wy) + int((br >> shift) & 0xff) * wy;
        out |= uint32_t((l * (128 - wx) + r * wx) >> 14) << shift;
    }
    return out;
}

#if defined(__SSE2__)
// The low half holds 128 - d and the high half d, so a multiply-add over interleaved (first,
// second) values gives first * (128 - d) + second * d in each 32-bit lane.
inline __m128i weightPair(int d) { return _mm_set1_epi32(int(uint32_t(d) << 16 | uint32_t(128 - d))); }

// Left and right column sums (4 lanes each, interleaved L R L R ...) to one pixel.
inline uint32_t across(__m128i interleaved, int wx) {
    const __m128i sum = _mm_srli_epi32(_mm_madd_epi16(interleaved, weightPair(wx)), 14);
    const __m128i packed = _mm_packs_epi32(sum, sum);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(packed, packed)));
}
#endif

}  // namespace

void row(const Source& s, int x, int y, int count, uint32_t* out) {
    uint32_t fx, fy;
    startOf(s, x, y, fx, fy);
    // The steps are unsigned so that a position running past 32 bits wraps instead of overflowing
    // a signed int; it is read back as signed where the pixel index is taken.
    const uint32_t ux = uint32_t(s.m[0][0]), uy = uint32_t(s.m[1][0]);
    if (s.nearest) {
        for (int i = 0; i < count; ++i, fx += ux, fy += uy) {
            // Taking one off first sends a position exactly on the border between two pixels to
            // the lower one: 2.0 is 0x20000, and 0x1ffff >> 16 gives pixel 1.
            const int sx = wrapIndex(int32_t(fx - 1) >> 16, s.width, s.repeat);
            const int sy = wrapIndex(int32_t(fy - 1) >> 16, s.height, s.repeat);
            out[i] = sourceRow(s, sy)[sx];
        }
        return;
    }
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
#endif
    for (int i = 0; i < count; ++i, fx += ux, fy += uy) {
        // Moving back half a pixel puts whole numbers on source pixel centres, so the integer part
        // names the left or upper tap. The shift rounds down for negative positions too, and the
        // weight stays in 0..127: a fraction of 0x4000 gives 32, a quarter of 128.
        const int32_t x1 = int32_t(fx - 0x8000), y1 = int32_t(fy - 0x8000);
        const int ix = x1 >> 16, iy = y1 >> 16;
        const int wx = (x1 >> 9) & 0x7f, wy = (y1 >> 9) & 0x7f;
        // True when all four taps lie in the source. The two taps of a row are then neighbours in
        // memory and can be loaded together; at a border they may be the same pixel or, with
        // repeat, opposite ends of the row, so they are fetched singly.
        const bool inside = ix >= 0 && iy >= 0 && ix + 1 < s.width && iy + 1 < s.height;
        const int xa = inside ? ix : wrapIndex(ix, s.width, s.repeat);
        const int xb = inside ? ix + 1 : wrapIndex(ix + 1, s.width, s.repeat);
        const uint32_t* ra = sourceRow(s, inside ? iy : wrapIndex(iy, s.height, s.repeat));
        const uint32_t* rb = sourceRow(s, inside ? iy + 1 : wrapIndex(iy + 1, s.height, s.repeat));
#if defined(__SSE2__)
        __m128i top, bottom;
        if (inside) {
            top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ra + xa));
            bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rb + xa));
        } else {
            top = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(ra[xa])), _mm_cvtsi32_si128(int(ra[xb])));
            bottom = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(rb[xa])), _mm_cvtsi32_si128(int(rb[xb])));
        }
        // Interleaving top and bottom bytes puts each channel's vertical pair side by side, the
        // left pixel in the low half and the right one in the high half. After widening, one
        // multiply-add per half does the vertical blend. The sums stay within 32640, so packing
        // them to signed 16 bits does not saturate.
        const __m128i columns = _mm_unpacklo_epi8(top, bottom);
        const __m128i w = weightPair(wy);
        const __m128i left = _mm_madd_epi16(_mm_unpacklo_epi8(columns, zero), w);
        const __m128i right = _mm_madd_epi16(_mm_unpackhi_epi8(columns, zero), w);
        const __m128i sides = _mm_packs_epi32(left, right);
        out[i] = across(_mm_unpacklo_epi16(sides, _mm_srli_si128(sides, 8)), wx);
#else
        out[i] = bilinear(ra[xa], ra[xb], rb[xa], rb[xb], wx, wy);
#endif
    }
}

namespace {

// The pixel format is a template parameter, so the choice between a coverage byte and the top byte
// of an ARGB32 pixel is made at compile time and not for each tap.
template <bool A8>
void alphaRowOf(const Source& s, int x, int y, int count, uint8_t* out) {
    auto at = [&s](int sx, int sy) -> int {
        const uint8_t* row = s.bits + size_t(sy) * s.strideBytes;
        if constexpr (A8)
            return row[sx];
        else
            return int(reinterpret_cast<const uint32_t*>(row)[sx] >> 24);
    };
    uint32_t fx, fy;
    startOf(s, x, y, fx, fy);
    const uint32_t ux = uint32_t(s.m[0][0]), uy = uint32_t(s.m[1][0]);
    if (s.nearest) {
        for (int i = 0; i < count; ++i, fx += ux, fy += uy)
            out[i] = uint8_t(at(wrapIndex(int32_t(fx - 1) >> 16, s.width, s.repeat),
                                wrapIndex(int32_t(fy - 1) >> 16, s.height, s.repeat)));
        return;
    }
    if (uy == 0 && s.m[0][1] == 0) {
        // A map that only scales: one pair of source rows and one vertical weight for the whole run.
        const int32_t y1 = int32_t(fy - 0x8000);
        // With uy at 0 the position never leaves its row, so these values equal what the general
        // loop below would work out again for each pixel.
        const int wy = (y1 >> 9) & 0x7f;
        const int ya = wrapIndex(y1 >> 16, s.height, s.repeat), yb = wrapIndex((y1 >> 16) + 1, s.height, s.repeat);
        for (int i = 0; i < count; ++i, fx += ux) {
            const int32_t x1 = int32_t(fx - 0x8000);
            const int ix = x1 >> 16, wx = (x1 >> 9) & 0x7f;
            const bool inside = ix >= 0 && ix + 1 < s.width;
            const int xa = inside ? ix : wrapIndex(ix, s.width, s.repeat);
            const int xb = inside ? ix + 1 : wrapIndex(ix + 1, s.width, s.repeat);
            const int l = at(xa, ya) * (128 - wy) + at(xa, yb) * wy;
            const int r = at(xb, ya) * (128 - wy) + at(xb, yb) * wy;
            out[i] = uint8_t((l * (128 - wx) + r * wx) >> 14);
        }
        return;
    }
    // The general case does the arithmetic of bilinear() on one channel: vertical blend of both
    // columns first, then across, with the same truncating shift, so ARGB32 alpha matches the
    // alpha byte that row() yields.
    for (int i = 0; i < count; ++i, fx += ux, fy += uy) {
        const int32_t x1 = int32_t(fx - 0x8000), y1 = int32_t(fy - 0x8000);
        const int ix = x1 >> 16, iy = y1 >> 16;
        const int wx = (x1 >> 9) & 0x7f, wy = (y1 >> 9) & 0x7f;
        const bool inside = ix >= 0 && iy >= 0 && ix + 1 < s.width && iy + 1 < s.height;
        const int xa = inside ? ix : wrapIndex(ix, s.width, s.repeat);
        const int xb = inside ? ix + 1 : wrapIndex(ix + 1, s.width, s.repeat);
        const int ya = inside ? iy : wrapIndex(iy, s.height, s.repeat);
        const int yb = inside ? iy + 1 : wrapIndex(iy + 1, s.height, s.repeat);
        const int l = at(xa, ya) * (128 - wy) + at(xa, yb) * wy;
        const int r = at(xb, ya) * (128 - wy) + at(xb, yb) * wy;
        out[i] = uint8_t((l * (128 - wx) + r * wx) >> 14);
    }
}

}  // namespace

void alphaRow(const Source& s, bool a8, int x, int y, int count, uint8_t* out) {
    if (a8)
        alphaRowOf<true>(s, x, y, count, out);
    else
        alphaRowOf<false>(s, x, y, count, out);
}

// Expects a scale-only map, which is not checked here. An empty or reversed column range leaves
// the tables empty.
void ScaledColumns::prepare(const Source& s, int x0, int x1) {
    x0_ = x0;
    const int n = std::max(0, x1 - x0);
    left_.resize(size_t(n));
    right_.resize(size_t(n));
    weight_.resize(size_t(n));
    uint32_t fx, fy;
    // Row 0 stands for every row, because a scale-only map has no y term in its horizontal
    // position.
    startOf(s, x0, 0, fx, fy);
    const uint32_t ux = uint32_t(s.m[0][0]);
    // Starts as an inverted range that the first tap replaces. If there are no columns it stays
    // inverted, which row() takes as nothing to blend.
    lo_ = s.width, hi_ = -1;
    for (int i = 0; i < n; ++i, fx += ux) {
        if (s.nearest) {
            left_[size_t(i)] = right_[size_t(i)] = wrapIndex(int32_t(fx - 1) >> 16, s.width, s.repeat);
            weight_[size_t(i)] = 0;
        } else {
            const int32_t x1 = int32_t(fx - 0x8000);
            left_[size_t(i)] = wrapIndex(x1 >> 16, s.width, s.repeat);
            right_[size_t(i)] = wrapIndex((x1 >> 16) + 1, s.width, s.repeat);
            weight_[size_t(i)] = uint16_t((x1 >> 9) & 0x7f);
        }
        lo_ = std::min({lo_, left_[size_t(i)], right_[size_t(i)]});
        hi_ = std::max({hi_, left_[size_t(i)], right_[size_t(i)]});
    }
}

// Needs the source geometry and filter flags that prepare() saw, and a run inside the prepared
// columns. The tables are only read and the working memory belongs to the caller, so bands can
// share one object if each brings its own scratch.
void ScaledColumns::row(const Source& s, int x, int y, int count, uint32_t* out, std::vector<int16_t>& scratch) const {
    uint32_t fx, fy;
    startOf(s, x, y, fx, fy);
    // x must not lie left of the prepared start: the difference is turned into an unsigned index,
    // and a negative one would become huge.
    const size_t first = size_t(x - x0_);
    const int32_t* left = left_.data() + first;
    if (s.nearest) {
        const uint32_t* in = sourceRow(s, wrapIndex(int32_t(fy - 1) >> 16, s.height, s.repeat));
        for (int i = 0; i < count; ++i) out[i] = in[left[i]];
        return;
    }
    const int32_t* right = right_.data() + first;
    const uint16_t* weight = weight_.data() + first;
    const int32_t y1 = int32_t(fy - 0x8000);
    const int wy = (y1 >> 9) & 0x7f;
    const uint32_t* ra = sourceRow(s, wrapIndex(y1 >> 16, s.height, s.repeat));
    const uint32_t* rb = sourceRow(s, wrapIndex((y1 >> 16) + 1, s.height, s.repeat));
    // The source columns this run reaches; monotonic unless the source repeats.
    int lo = lo_, hi = hi_;
    if (!s.repeat && count > 0) {
        // Both ends are examined because a mirrored map runs from high columns to low ones. With
        // repeat a run may wrap in its middle, so the range of the whole preparation is used
        // instead.
        lo = std::min({left[0], left[count - 1], right[0], right[count - 1]});
        hi = std::max({left[0], left[count - 1], right[0], right[count - 1]});
    }
    if (hi < lo) return;
    // Each reached source column with its two rows blended: 4 lanes of top * (128 - wy) + bottom * wy.
    scratch.resize(size_t(hi - lo + 2) * 4);
    int16_t* v = scratch.data();
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // 16-bit multiplies are enough, since a blended channel peaks at 255 * 128 = 32640, below the
    // signed limit of 32767.
    const __m128i wTop = _mm_set1_epi16(int16_t(128 - wy)), wBottom = _mm_set1_epi16(int16_t(wy));
    int c = lo;
    // Columns are blended in fours, then twos, then singly, so no load reads past hi: a reach of 7
    // columns goes as 4, 2 and 1.
    for (; c + 4 <= hi + 1; c += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ra + c));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rb + c));
        int16_t* to = v + size_t(c - lo) * 4;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                         _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), wTop),
                                       _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wBottom)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8),
                         _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), wTop),
                                       _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wBottom)));
    }
    for (; c + 2 <= hi + 1; c += 2) {
        const __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ra + c)), zero);
        const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rb + c)), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + size_t(c - lo) * 4),
                         _mm_add_epi16(_mm_mullo_epi16(t, wTop), _mm_mullo_epi16(b, wBottom)));
    }
    for (; c <= hi; ++c)
        for (int k = 0; k < 4; ++k)
            v[size_t(c - lo) * 4 + size_t(k)] =
                int16_t(int((ra[c] >> (8 * k)) & 0xff) * (128 - wy) + int((rb[c] >> (8 * k)) & 0xff) * wy);
    // Four columns at a time: each one's left and right sums interleaved, times its weight pair.
    auto sums = [&](int i, __m128i pair) {
        const __m128i l = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + size_t(left[i] - lo) * 4));
        const __m128i r = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + size_t(right[i] - lo) * 4));
        return _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(l, r), pair), 14);
    };
    const __m128i k128 = _mm_set1_epi16(128);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weight + i));
        const __m128i pairs = _mm_unpacklo_epi16(_mm_sub_epi16(k128, d), d);  // (128 - d, d) per column
        // Each shuffle spreads one pixel's weight pair over all four lanes: 0x00 takes the first
        // pixel's pair, 0x55 the second's, 0xaa the third's and 0xff the fourth's.
        const __m128i a =
            _mm_packs_epi32(sums(i, _mm_shuffle_epi32(pairs, 0x00)), sums(i + 1, _mm_shuffle_epi32(pairs, 0x55)));
        const __m128i b =
            _mm_packs_epi32(sums(i + 2, _mm_shuffle_epi32(pairs, 0xaa)), sums(i + 3, _mm_shuffle_epi32(pairs, 0xff)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
    // The up to three pixels left over go one at a time through the same sums.
    for (; i < count; ++i) {
        const __m128i l = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + size_t(left[i] - lo) * 4));
        const __m128i r = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + size_t(right[i] - lo) * 4));
        out[i] = across(_mm_unpacklo_epi16(l, r), weight[i]);
    }
#else
    for (int c = lo; c <= hi; ++c)
        for (int k = 0; k < 4; ++k)
            v[size_t(c - lo) * 4 + size_t(k)] =
                int16_t(int((ra[c] >> (8 * k)) & 0xff) * (128 - wy) + int((rb[c] >> (8 * k)) & 0xff) * wy);
    // The plain version of the horizontal pass, with the same order of blending and the same
    // truncation as the SSE2 one.
    for (int i = 0; i < count; ++i) {
        const int16_t* l = v + size_t(left[i] - lo) * 4;
        const int16_t* r = v + size_t(right[i] - lo) * 4;
        const int wx = weight[i];
        uint32_t px = 0;
        for (int k = 0; k < 4; ++k) px |= uint32_t((l[k] * (128 - wx) + r[k] * wx) >> 14) << (8 * k);
        out[i] = px;
    }
#endif
}

}  // namespace gz::sample
