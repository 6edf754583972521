#pragma once
// Compositing of premultiplied ARGB32 source rows onto premultiplied frame rows, in integers with a
// single rounding per channel. The separable modes follow W3C compositing,
//   co = cs (1 - ab) + cb (1 - as) + as ab B(Cs, Cb)   (in units of 1/255),
// because pixman's own 8-bit blend combiners round three times and drift past 1/255. The source is
// first multiplied by its coverage (mask times opacity) as pixman's IN does, and Over matches
// pixman's OVER bit for bit, so spans drawn here and by pixman agree.
//
// With SSE2 four pixels go at a time; without it (or for the pixels left over) one at a time, to
// the very same bytes.

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/render/Compositor.h"

namespace gz::blend {

// round(c * a / 255) without a division.
inline uint32_t mulDiv255(uint32_t c, uint32_t a) {
    uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

// Premultiplied 8-bit channels of a straight-alpha colour.
inline Color32 premultiply(const Color& c) {
    Color32 b = Color32::from(c);
    return {uint8_t(mulDiv255(b.r, b.a)), uint8_t(mulDiv255(b.g, b.a)), uint8_t(mulDiv255(b.b, b.a)), b.a};
}

inline uint32_t pixelOf(const Color32& premul) {
    return uint32_t(premul.a) << 24 | uint32_t(premul.r) << 16 | uint32_t(premul.g) << 8 | premul.b;
}

// dst = (src IN coverage) `mode` dst over `count` pixels; coverage = mask (optional) times opacity.
// Coverage blends as Over.
void compositeSpan(BlendMode mode, const uint32_t* src, const uint8_t* mask, uint32_t opacity, uint32_t* dst,
                   int count);

// dst = (src IN opacity) over an opaque or translucent background colour, without reading dst: the
// bottom layer drawn straight onto a frame row that is being cleared.
void overBackground(const uint32_t* src, uint32_t opacity, uint32_t background, uint32_t* dst, int count);

// Premultiplied source times the tint colour, channel by channel, as the sprite shader does; rows
// `strideBytes` apart in, `outStride` pixels apart out.
void tintRows(const uint8_t* bits, int width, int height, int strideBytes, Color32 tint, uint32_t* out, int outStride);

}  // namespace gz::blend
