#include "platform/services/RgbaImage.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

namespace gz {
namespace {

constexpr int kWeightBits = 14;
constexpr int kOne = 1 << kWeightBits;

// For each output position, the source positions it covers and their coverage weights (summing to
// exactly kOne). Every output reads the same number of taps, from a window kept inside the source,
// so the inner loops have a fixed length and never test the edges.
struct Taps {
    int perOutput = 0;
    std::vector<int> first;
    std::vector<int32_t> weights;  // first.size() * perOutput
};

Taps makeTaps(int src, int dst) {
    Taps t;
    const double scale = static_cast<double>(src) / dst;
    t.perOutput = std::min(src, static_cast<int>(std::ceil(scale)) + 1);
    t.first.resize(dst);
    t.weights.assign(static_cast<size_t>(dst) * t.perOutput, 0);
    for (int i = 0; i < dst; ++i) {
        const double a = i * scale, b = (i + 1) * scale;
        const int j0 = std::clamp(static_cast<int>(std::floor(a)), 0, src - 1);
        const int j1 = std::clamp(static_cast<int>(std::ceil(b)), j0 + 1, std::min(src, j0 + t.perOutput));
        const int window = std::min(j0, src - t.perOutput);
        int32_t* w = &t.weights[static_cast<size_t>(i) * t.perOutput];
        int sum = 0, largest = j0 - window;
        for (int j = j0; j < j1; ++j) {
            const double cover = std::min(b, j + 1.0) - std::max(a, static_cast<double>(j));
            const int k = j - window;
            w[k] = static_cast<int32_t>(std::lround(std::max(0.0, cover) / scale * kOne));
            sum += w[k];
            if (w[k] > w[largest]) largest = k;
        }
        // Rounding leaves the sum a unit or two off; the largest tap absorbs it unnoticed.
        w[largest] += kOne - sum;
        t.first[i] = window;
    }
    return t;
}

// Small vectors of the compiler's vector extension: the build's -O2 leaves these loops scalar
// otherwise, and they are the whole cost of a photo import after decoding.
using U32x4 = uint32_t __attribute__((vector_size(16)));
using U16x4 = uint16_t __attribute__((vector_size(8)));
using U32x16 = uint32_t __attribute__((vector_size(64)));
using U16x16 = uint16_t __attribute__((vector_size(32)));
using U8x16 = uint8_t __attribute__((vector_size(16)));
using U8x4 = uint8_t __attribute__((vector_size(4)));

// Vertical pass, one source row at a time: acc[i] += weight * row[i], the accumulators keeping the
// weighted sum of every source row an output row covers.
void accumulate(uint32_t* acc, const uint8_t* row, size_t count, uint32_t weight) {
    size_t i = 0;
#if defined(__SSE2__)
    // Weights are at most kOne and samples at most 255: each byte widened to a 32-bit lane is a
    // 16-bit sample beside a zero, and one 16-bit multiply-add per four lanes gives the products
    // exactly (SSE2 has no 32-bit multiply; the compiler's stand-in costs several instructions).
    const __m128i w = _mm_set1_epi32(int32_t(weight)), zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i lo = _mm_unpacklo_epi8(in, zero), hi = _mm_unpackhi_epi8(in, zero);
        __m128i* a = reinterpret_cast<__m128i*>(acc + i);
        _mm_storeu_si128(a + 0, _mm_add_epi32(_mm_loadu_si128(a + 0), _mm_madd_epi16(_mm_unpacklo_epi16(lo, zero), w)));
        _mm_storeu_si128(a + 1, _mm_add_epi32(_mm_loadu_si128(a + 1), _mm_madd_epi16(_mm_unpackhi_epi16(lo, zero), w)));
        _mm_storeu_si128(a + 2, _mm_add_epi32(_mm_loadu_si128(a + 2), _mm_madd_epi16(_mm_unpacklo_epi16(hi, zero), w)));
        _mm_storeu_si128(a + 3, _mm_add_epi32(_mm_loadu_si128(a + 3), _mm_madd_epi16(_mm_unpackhi_epi16(hi, zero), w)));
    }
#endif
    for (; i + 16 <= count; i += 16) {
        U8x16 in;
        U32x16 sum;
        std::memcpy(&in, row + i, 16);
        std::memcpy(&sum, acc + i, sizeof sum);
        sum += weight * __builtin_convertvector(in, U32x16);
        std::memcpy(acc + i, &sum, sizeof sum);
    }
    for (; i < count; ++i) acc[i] += weight * row[i];
}

// The accumulators of a newly opened output row, set to the rounding term (a loop the compiler
// leaves scalar as a fill).
void fillAccumulators(uint32_t* acc, size_t count, uint32_t value) {
    U32x16 v = {};
    v += value;
    size_t i = 0;
    for (; i + 16 <= count; i += 16) std::memcpy(acc + i, &v, sizeof v);
    for (; i < count; ++i) acc[i] = value;
}

// The finished vertical sums as 16-bit values with 8 fractional bits.
void narrow(const uint32_t* acc, uint16_t* out, size_t count) {
    constexpr int shift = kWeightBits - 8;
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        U32x16 sum;
        std::memcpy(&sum, acc + i, sizeof sum);
        U16x16 packed = __builtin_convertvector(sum >> shift, U16x16);
        std::memcpy(out + i, &packed, sizeof packed);
    }
    for (; i < count; ++i) out[i] = static_cast<uint16_t>(acc[i] >> shift);
}

// Horizontal pass over one vertically reduced row, the tap count fixed at compile time for the
// common ratios.
template <int N>
void resizeColumns(const uint16_t* row, const Taps& h, int width, uint8_t* out) {
    const int taps = N > 0 ? N : h.perOutput;
    constexpr int shift = kWeightBits + 8;
    for (int x = 0; x < width; ++x, out += 4) {
        const int32_t* w = &h.weights[static_cast<size_t>(x) * h.perOutput];
        const uint16_t* p = row + static_cast<size_t>(h.first[x]) * 4;
        U32x4 acc = {};
        acc += 1u << (shift - 1);
        for (int k = 0; k < taps; ++k, p += 4) {
            U16x4 v;
            std::memcpy(&v, p, sizeof v);
            acc += static_cast<uint32_t>(w[k]) * __builtin_convertvector(v, U32x4);
        }
        acc >>= shift;
        // The four channels clamped and stored at once.
        const U32x4 clamped = acc > 255u ? U32x4{} + 255u : acc;
        const U8x4 bytes = __builtin_convertvector(clamped, U8x4);
        std::memcpy(out, &bytes, 4);
    }
}

bool hasTransparency(const uint8_t* p, size_t bytes) {
    for (size_t i = 3; i < bytes; i += 4)
        if (p[i] != 255) return true;
    return false;
}

void premultiplyInto(const uint8_t* p, uint8_t* out, size_t bytes) {
    for (size_t i = 0; i < bytes; i += 4) {
        unsigned a = p[i + 3];
        for (int c = 0; c < 3; ++c) out[i + c] = static_cast<uint8_t>((p[i + c] * a + 127) / 255);
        out[i + 3] = p[i + 3];
    }
}

void unpremultiply(RgbaImage& img) {
    uint8_t* p = img.pixels.data();
    for (size_t i = 0, n = img.pixels.size(); i < n; i += 4) {
        unsigned a = p[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c)
            p[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (p[i + c] * 255u + a / 2) / a));
    }
}

}  // namespace

void fitWithin(int width, int height, int maxSize, int& outWidth, int& outHeight) {
    outWidth = width;
    outHeight = height;
    if (maxSize <= 0 || (width <= maxSize && height <= maxSize)) return;
    if (width >= height) {
        outWidth = maxSize;
        outHeight = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * maxSize / width)));
    } else {
        outHeight = maxSize;
        outWidth = std::max(1, static_cast<int>(std::lround(static_cast<double>(width) * maxSize / height)));
    }
}

// Output rows start when their first source row arrives and finish with their last; with the
// source at least as large as the output only a few are open at once.
struct AreaDownscaler::State {
    int srcWidth, srcHeight;
    bool mayHaveAlpha, copyOnly, sawTransparency = false;
    Taps v, h;
    RgbaImage result;
    int nextSource = 0, nextOpen = 0, nextDone = 0;
    std::deque<std::vector<uint32_t>> open;  // accumulators of rows nextDone .. nextOpen - 1
    std::vector<std::vector<uint32_t>> spare;
    std::vector<uint8_t> premultiplied;
    std::vector<uint16_t> narrowed;

    std::vector<uint32_t>& accumulatorOf(int y) { return open[static_cast<size_t>(y - nextDone)]; }
};

AreaDownscaler::AreaDownscaler(int srcWidth, int srcHeight, int width, int height, bool mayHaveAlpha)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.srcWidth = std::max(srcWidth, 0);
    s.srcHeight = std::max(srcHeight, 0);
    s.mayHaveAlpha = mayHaveAlpha;
    if (s.srcWidth == 0 || s.srcHeight == 0) {
        s.copyOnly = true;
        return;
    }
    width = std::clamp(width, 1, s.srcWidth);
    height = std::clamp(height, 1, s.srcHeight);
    s.result = RgbaImage(width, height);
    s.copyOnly = width == s.srcWidth && height == s.srcHeight;
    if (s.copyOnly) return;
    s.v = makeTaps(s.srcHeight, height);
    s.h = makeTaps(s.srcWidth, width);
}

AreaDownscaler::~AreaDownscaler() = default;

void AreaDownscaler::addRow(const uint8_t* rgba) {
    State& s = *state_;
    if (s.nextSource >= s.srcHeight) return;
    const int j = s.nextSource++;
    const size_t rowBytes = static_cast<size_t>(s.srcWidth) * 4;
    if (s.copyOnly) {
        std::memcpy(s.result.row(j), rgba, rowBytes);
        return;
    }
    const uint8_t* row = rgba;
    if (s.mayHaveAlpha && hasTransparency(rgba, rowBytes)) {
        // Opaque rows premultiply to themselves, so only rows with transparency need it.
        s.sawTransparency = true;
        s.premultiplied.resize(rowBytes);
        premultiplyInto(rgba, s.premultiplied.data(), rowBytes);
        row = s.premultiplied.data();
    }
    const int rows = s.result.height;
    constexpr uint32_t rounding = 1u << (kWeightBits - 8 - 1);
    while (s.nextOpen < rows && s.v.first[s.nextOpen] <= j) {
        ++s.nextOpen;
        if (s.spare.empty()) s.spare.emplace_back();
        s.open.push_back(std::move(s.spare.back()));
        s.spare.pop_back();
        s.open.back().resize(rowBytes);
        fillAccumulators(s.open.back().data(), rowBytes, rounding);
    }
    for (int y = s.nextDone; y < s.nextOpen; ++y) {
        const int k = j - s.v.first[y];
        if (k < s.v.perOutput) {
            const int32_t w = s.v.weights[static_cast<size_t>(y) * s.v.perOutput + k];
            if (w) accumulate(s.accumulatorOf(y).data(), row, rowBytes, static_cast<uint32_t>(w));
        }
    }
    // Rows whose window ends here are complete.
    while (s.nextDone < s.nextOpen && s.v.first[s.nextDone] + s.v.perOutput - 1 <= j) {
        const int y = s.nextDone++;
        s.narrowed.resize(rowBytes);
        narrow(s.open.front().data(), s.narrowed.data(), rowBytes);
        s.spare.push_back(std::move(s.open.front()));
        s.open.pop_front();
        uint8_t* out = s.result.row(y);
        switch (s.h.perOutput) {
            case 2: resizeColumns<2>(s.narrowed.data(), s.h, s.result.width, out); break;
            case 3: resizeColumns<3>(s.narrowed.data(), s.h, s.result.width, out); break;
            case 4: resizeColumns<4>(s.narrowed.data(), s.h, s.result.width, out); break;
            default: resizeColumns<0>(s.narrowed.data(), s.h, s.result.width, out); break;
        }
    }
}

RgbaImage AreaDownscaler::finish() {
    State& s = *state_;
    if (s.sawTransparency) unpremultiply(s.result);
    return std::move(s.result);
}

RgbaImage resizeArea(const RgbaImage& source, int width, int height, bool mayHaveAlpha) {
    if (source.width <= 0 || source.height <= 0) return {};
    width = std::clamp(width, 1, source.width);
    height = std::clamp(height, 1, source.height);
    if (width == source.width && height == source.height) return source;
    AreaDownscaler downscaler(source.width, source.height, width, height, mayHaveAlpha);
    for (int y = 0; y < source.height; ++y) downscaler.addRow(source.row(y));
    return downscaler.finish();
}

RgbaImage applyExifOrientation(RgbaImage src, int orientation) {
    if (orientation < 2 || orientation > 8) return src;
    const int W = src.width, H = src.height;
    const bool swaps = orientation >= 5;
    RgbaImage out(swaps ? H : W, swaps ? W : H);
    const uint8_t* in = src.pixels.data();
    uint8_t* o = out.pixels.data();
    // For each upright pixel (ox, oy), the stored pixel (sx, sy) it shows; both counted from the top.
    for (int oy = 0; oy < out.height; ++oy) {
        for (int ox = 0; ox < out.width; ++ox) {
            int sx = ox, sy = oy;
            switch (orientation) {
                case 2: sx = W - 1 - ox; break;                 // mirrored left-right
                case 3: sx = W - 1 - ox; sy = H - 1 - oy; break;  // half turn
                case 4: sy = H - 1 - oy; break;                 // mirrored top-bottom
                case 5: sx = oy; sy = ox; break;                // transposed
                case 6: sx = oy; sy = H - 1 - ox; break;        // needs a quarter turn clockwise
                case 7: sx = W - 1 - oy; sy = H - 1 - ox; break;  // transversed
                case 8: sx = W - 1 - oy; sy = ox; break;        // needs a quarter turn counter-clockwise
            }
            std::memcpy(o + (static_cast<size_t>(oy) * out.width + ox) * 4, in + (static_cast<size_t>(sy) * W + sx) * 4, 4);
        }
    }
    return out;
}

}  // namespace gz
