/*
 * Blends rows of premultiplied pixels with integer arithmetic, each blend mode compiled into its
 * own loop. A span is taken in groups of four where SSE2 exists, and the scalar tail finishes
 * whatever is left, or does everything elsewhere. Both paths scale the source by its coverage
 * first and blend second, and must round alike, or pixels would change with their position in the
 * span. A change to a formula therefore has to be made in the scalar and the vector version
 * together. No state is kept between calls.
 */
#include "platform/render/BlendKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

namespace gz::blend {
namespace {

// Blends one pixel. Alpha goes through the same formula as the colours, and the inputs must be
// premultiplied, with no colour above its alpha, for the results to stay in range.
template <BlendMode Mode>
inline uint32_t blend1(uint32_t s, uint32_t d) {
    const int as = int(s >> 24), ab = int(d >> 24);
    auto channel = [as, ab](int ps, int pb) -> uint32_t {
        if constexpr (Mode == BlendMode::Over) {
            return uint32_t(std::min(255, ps + int(mulDiv255(uint32_t(pb), uint32_t(255 - as)))));
        } else {
            // The sum stays in units of 1/255 until the end, so it is rounded just once. Overlay
            // with both alphas 255, ps = 100 and pb = 200 takes the light branch: 65025 - 2 * 155
            // * 55 = 47975, which gives 188.
            int v;
            if constexpr (Mode == BlendMode::Multiply)
                v = ps * (255 - ab) + pb * (255 - as) + ps * pb;
            else if constexpr (Mode == BlendMode::Screen)
                v = 255 * (ps + pb) - ps * pb;
            else  // Overlay = hard-light with the roles swapped: the backdrop decides
                v = ps * (255 - ab) + pb * (255 - as) +
                    (2 * pb <= ab ? 2 * ps * pb : as * ab - 2 * (as - ps) * (ab - pb));
            return uint32_t(std::clamp((v + 127) / 255, 0, 255));
        }
    };
    return channel(as, ab) << 24 | channel(int((s >> 16) & 0xff), int((d >> 16) & 0xff)) << 16 |
           channel(int((s >> 8) & 0xff), int((d >> 8) & 0xff)) << 8 | channel(int(s & 0xff), int(d & 0xff));
}

inline uint32_t scale1(uint32_t s, uint32_t m) {
    return mulDiv255(s >> 24, m) << 24 | mulDiv255((s >> 16) & 0xff, m) << 16 | mulDiv255((s >> 8) & 0xff, m) << 8 |
           mulDiv255(s & 0xff, m);
}

template <BlendMode Mode>
void spanTail(const uint32_t* src, const uint8_t* mask, uint32_t opacity, uint32_t* dst, int from, int count) {
    for (int i = from; i < count; ++i) {
        uint32_t s = src[i];
        // Mask and opacity are combined and rounded before they touch the pixel; the vector loop
        // does it in the same order to get equal bytes.
        const uint32_t m = mask ? mulDiv255(mask[i], opacity) : opacity;
        if (m != 255) s = scale1(s, m);
        // A fully transparent source leaves the backdrop unchanged in every mode, so the write can
        // be skipped.
        if (s != 0) dst[i] = blend1<Mode>(s, dst[i]);
    }
}

#if defined(__SSE2__)
// Every term of the formulas is a product of 8-bit values and the results never exceed 255 * 255,
// so eight channels at a time fit 16-bit lanes; intermediate wrap-around cancels out.

inline __m128i mulDiv255x8(__m128i x, __m128i m) {
    // The largest product, 255 * 255 + 128 = 65153, still fits an unsigned lane, and so does the
    // sum after adding its high byte. The shifts must be logical, since such values have the sign
    // bit set.
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, m), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// round(v / 255) for v in 0..65025.
inline __m128i div255x8(__m128i v) {
    const __m128i t = _mm_add_epi16(v, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// After unpacking, alpha is lane 3 of each pixel's four; the shuffles copy it over the other lanes
// of the same pixel.
inline __m128i alphas(__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xff), 0xff); }

// Setting all the colour bits leaves a pixel equal to all ones exactly when its alpha is 255, so
// one compare tests four pixels.
inline bool allOpaque(__m128i s) {
    const __m128i ones = _mm_set1_epi32(-1);
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(s, _mm_set1_epi32(0x00ffffff)), ones)) == 0xffff;
}

// Two pixels, each channel in a 16-bit lane. The alpha lane comes out right from the colour
// formula too: with cs = as and cb = ab every mode reduces to as + ab - as ab.
template <BlendMode Mode>
inline __m128i blend2(__m128i s, __m128i d) {
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i as = alphas(s), ab = alphas(d);
    if constexpr (Mode == BlendMode::Over) {
        return _mm_add_epi16(s, mulDiv255x8(d, _mm_sub_epi16(k255, as)));
    } else if constexpr (Mode == BlendMode::Screen) {
        // For s = d = 255 the first product, 130050, wraps to 64514; subtracting 65025 wraps back
        // to 65025, which divides to 255.
        return div255x8(_mm_sub_epi16(_mm_mullo_epi16(_mm_add_epi16(s, d), k255), _mm_mullo_epi16(s, d)));
    } else {
        __m128i v =
            _mm_add_epi16(_mm_mullo_epi16(s, _mm_sub_epi16(k255, ab)), _mm_mullo_epi16(d, _mm_sub_epi16(k255, as)));
        if constexpr (Mode == BlendMode::Multiply) {
            v = _mm_add_epi16(v, _mm_mullo_epi16(s, d));
        } else {
            const __m128i dark = _mm_slli_epi16(_mm_mullo_epi16(s, d), 1);
            const __m128i light =
                _mm_sub_epi16(_mm_mullo_epi16(as, ab),
                              _mm_slli_epi16(_mm_mullo_epi16(_mm_sub_epi16(as, s), _mm_sub_epi16(ab, d)), 1));
            // The signed compare is sound because 2 * d is at most 510. Equality must stay on the
            // dark side, as in the scalar test.
            const __m128i useLight = _mm_cmpgt_epi16(_mm_slli_epi16(d, 1), ab);
            v = _mm_add_epi16(v, _mm_or_si128(_mm_and_si128(useLight, light), _mm_andnot_si128(useLight, dark)));
        }
        return div255x8(v);
    }
}

template <BlendMode Mode>
void span(const uint32_t* src, const uint8_t* mask, uint32_t opacity, uint32_t* dst, int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i opacity8 = _mm_set1_epi16(int16_t(opacity));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) continue;  // the frame stays as it is
        // All ones stands for full coverage, so a span without a mask takes the same shortcuts as
        // one whose mask bytes are all 255.
        uint32_t cover = 0xffffffffu;
        if (mask) {
            // Copied rather than read through a cast pointer, as the mask bytes may sit at any
            // alignment.
            std::memcpy(&cover, mask + i, 4);
            if (cover == 0) continue;
        }
        __m128i lo = _mm_unpacklo_epi8(s, zero), hi = _mm_unpackhi_epi8(s, zero);
        if (cover != 0xffffffffu || opacity != 255) {
            __m128i m = mask ? _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(cover)), zero) : opacity8;
            if (mask && opacity != 255) m = mulDiv255x8(m, opacity8);
            // Spreads one coverage value over the four channels of its pixel: m0 m1 m2 m3 becomes
            // m0 m0 m1 m1 and so on, then four of m0 and four of m1 for the low half, m2 and m3
            // for the high half.
            const __m128i pairs = _mm_unpacklo_epi16(m, m);
            lo = mulDiv255x8(lo, _mm_unpacklo_epi32(pairs, pairs));
            hi = mulDiv255x8(hi, _mm_unpackhi_epi32(pairs, pairs));
        } else if constexpr (Mode == BlendMode::Over) {
            // Only Over may copy opaque pixels, since the other modes still depend on the
            // backdrop. It also needs full coverage, hence its place in the else branch.
            if (allOpaque(s)) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
                continue;
            }
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        lo = blend2<Mode>(lo, _mm_unpacklo_epi8(d, zero));
        hi = blend2<Mode>(hi, _mm_unpackhi_epi8(d, zero));
        // Packing saturates at 255, which matches the scalar minimum in Over.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    // Continues where the groups stopped: a count of 10 leaves pixels 8 and 9.
    spanTail<Mode>(src, mask, opacity, dst, i, count);
}
#else
template <BlendMode Mode>
void span(const uint32_t* src, const uint8_t* mask, uint32_t opacity, uint32_t* dst, int count) {
    spanTail<Mode>(src, mask, opacity, dst, 0, count);
}
#endif

}  // namespace

void compositeSpan(BlendMode mode, const uint32_t* src, const uint8_t* mask, uint32_t opacity, uint32_t* dst,
                   int count) {
    switch (mode) {
        case BlendMode::Multiply:
            return span<BlendMode::Multiply>(src, mask, opacity, dst, count);
        case BlendMode::Overlay:
            return span<BlendMode::Overlay>(src, mask, opacity, dst, count);
        case BlendMode::Screen:
            return span<BlendMode::Screen>(src, mask, opacity, dst, count);
        // Any mode without a kernel of its own, Coverage included, lands here.
        default:
            return span<BlendMode::Over>(src, mask, opacity, dst, count);
    }
}

// Source and destination may be the same row, because each group or pixel is read before its place
// is written. Transparent pixels cannot be skipped here: the background still has to be stored for
// them.
void overBackground(const uint32_t* src, uint32_t opacity, uint32_t background, uint32_t* dst, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i opacity8 = _mm_set1_epi16(int16_t(opacity));
    // Two copies of the background pixel are enough, as both halves of a group blend against the
    // same one.
    const __m128i backdrop = _mm_unpacklo_epi8(_mm_set1_epi32(int(background)), zero);
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        if (opacity == 255 && allOpaque(s)) {
            _mm_storeu_si128(out, s);
            continue;
        }
        __m128i lo = _mm_unpacklo_epi8(s, zero), hi = _mm_unpackhi_epi8(s, zero);
        if (opacity != 255) lo = mulDiv255x8(lo, opacity8), hi = mulDiv255x8(hi, opacity8);
        _mm_storeu_si128(
            out, _mm_packus_epi16(blend2<BlendMode::Over>(lo, backdrop), blend2<BlendMode::Over>(hi, backdrop)));
    }
#endif
    for (; i < count; ++i)
        dst[i] = blend1<BlendMode::Over>(opacity == 255 ? src[i] : scale1(src[i], opacity), background);
}

void tintRows(const uint8_t* bits, int width, int height, int strideBytes, Color32 t, uint32_t* out, int outStride) {
    for (int y = 0; y < height; ++y) {
        auto* src = reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(y) * strideBytes);
        uint32_t* dst = out + static_cast<size_t>(y) * outStride;
        for (int x = 0; x < width; ++x) {
            uint32_t v = src[x];
            // The source alpha is kept and each colour is scaled by at most 255/255, so colours
            // stay within alpha and the result is still premultiplied. A red of 64 with a tint red
            // of 128 gives 32.
            dst[x] = (v & 0xff000000u) | mulDiv255((v >> 16) & 0xff, t.r) << 16 | mulDiv255((v >> 8) & 0xff, t.g) << 8 |
                     mulDiv255(v & 0xff, t.b);
        }
    }
}

}  // namespace gz::blend
