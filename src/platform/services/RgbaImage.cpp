#include "platform/services/RgbaImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Vertical pass: each output row is a weighted sum of whole source rows, kept as 16-bit values with
// 8 fractional bits.
std::vector<uint16_t> resizeRows(const RgbaImage& src, int height) {
    const Taps v = makeTaps(src.height, height);
    const size_t rowValues = static_cast<size_t>(src.width) * 4;
    std::vector<uint16_t> out(rowValues * height);
    constexpr int shift = kWeightBits - 8;
    for (int y = 0; y < height; ++y) {
        const int32_t* w = &v.weights[static_cast<size_t>(y) * v.perOutput];
        const uint8_t* first = src.row(v.first[y]);
        const size_t stride = rowValues;
        uint16_t* o = &out[rowValues * y];
        size_t i = 0;
        for (; i + 16 <= rowValues; i += 16) {
            U32x16 acc = {};
            acc += 1u << (shift - 1);
            for (int k = 0; k < v.perOutput; ++k) {
                U8x16 in;
                std::memcpy(&in, first + stride * k + i, 16);
                acc += static_cast<uint32_t>(w[k]) * __builtin_convertvector(in, U32x16);
            }
            U16x16 packed = __builtin_convertvector(acc >> shift, U16x16);
            std::memcpy(o + i, &packed, sizeof packed);
        }
        for (; i < rowValues; ++i) {
            uint32_t acc = 1u << (shift - 1);
            for (int k = 0; k < v.perOutput; ++k) acc += static_cast<uint32_t>(w[k]) * first[stride * k + i];
            o[i] = static_cast<uint16_t>(acc >> shift);
        }
    }
    return out;
}

// Horizontal pass over the rows above, the tap count fixed at compile time for the common ratios.
template <int N>
void resizeColumns(const uint16_t* in, int srcWidth, int rows, const Taps& h, RgbaImage& result) {
    const int taps = N > 0 ? N : h.perOutput;
    constexpr int shift = kWeightBits + 8;
    for (int y = 0; y < rows; ++y) {
        const uint16_t* row = in + static_cast<size_t>(y) * srcWidth * 4;
        uint8_t* out = result.row(y);
        for (int x = 0; x < result.width; ++x, out += 4) {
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
            for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>(acc[c] > 255 ? 255 : acc[c]);
        }
    }
}

bool hasTransparency(const RgbaImage& img) {
    const uint8_t* p = img.pixels.data();
    for (size_t i = 3, n = img.pixels.size(); i < n; i += 4)
        if (p[i] != 255) return true;
    return false;
}

void premultiply(RgbaImage& img) {
    uint8_t* p = img.pixels.data();
    for (size_t i = 0, n = img.pixels.size(); i < n; i += 4) {
        unsigned a = p[i + 3];
        for (int c = 0; c < 3; ++c) p[i + c] = static_cast<uint8_t>((p[i + c] * a + 127) / 255);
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

RgbaImage resizeArea(const RgbaImage& source, int width, int height, bool mayHaveAlpha) {
    if (source.width <= 0 || source.height <= 0) return {};
    width = std::clamp(width, 1, source.width);
    height = std::clamp(height, 1, source.height);
    if (width == source.width && height == source.height) return source;

    const bool premultiplied = mayHaveAlpha && hasTransparency(source);
    RgbaImage premul;
    if (premultiplied) {
        premul = source;
        premultiply(premul);
    }
    const RgbaImage& src = premultiplied ? premul : source;

    // Rows first: the vectorised pass then reads the full source, the scalar one only the output rows.
    const std::vector<uint16_t> rows = resizeRows(src, height);
    const Taps h = makeTaps(src.width, width);
    RgbaImage result(width, height);
    switch (h.perOutput) {
        case 2: resizeColumns<2>(rows.data(), src.width, height, h, result); break;
        case 3: resizeColumns<3>(rows.data(), src.width, height, h, result); break;
        case 4: resizeColumns<4>(rows.data(), src.width, height, h, result); break;
        default: resizeColumns<0>(rows.data(), src.width, height, h, result); break;
    }
    if (premultiplied) unpremultiply(result);
    return result;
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
