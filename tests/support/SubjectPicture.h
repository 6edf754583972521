#pragma once
// Photo-like test pictures whose true subject mask is known: a textured figure (head, neck and
// shoulders, or a blob) pasted on a textured background. Rows from the top, RGBA.

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/services/RgbaImage.h"

namespace gz::test {

struct SubjectPicture {
    RgbaImage image;
    std::vector<uint8_t> truth;  // 1 on the subject, rows from the top
};

// Smooth noise from a hash of the lattice corners: texture without a visible period.
inline float latticeNoise(float x, float y, int seed) {
    auto hash = [seed](int i, int j) {
        uint32_t h = static_cast<uint32_t>(i) * 374761393u + static_cast<uint32_t>(j) * 668265263u +
                     static_cast<uint32_t>(seed) * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
    };
    const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
    const float fx = x - i, fy = y - j;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = hash(i, j) + (hash(i + 1, j) - hash(i, j)) * sx;
    const float b = hash(i, j + 1) + (hash(i + 1, j + 1) - hash(i, j + 1)) * sx;
    return a + (b - a) * sy;
}

// What lies behind the subject: leaves, or a soft studio backdrop, a smooth glow brightest above
// and right of the middle that darkens towards the corners, with a film grain.
enum class Backdrop { Leaves, Soft };

// `inside(x, y)` (pixels from the top-left, in a unit square scaled to the picture) says where the
// subject is. The background is a leafy green-grey (or the soft backdrop), the subject a warm knit;
// both vary in brightness by noise at two scales and fine stripes.
inline SubjectPicture makeSubjectPicture(int w, int h, const std::function<bool(float, float)>& inside, int seed = 1,
                                         Backdrop backdrop = Backdrop::Leaves) {
    SubjectPicture p{RgbaImage(w, h), std::vector<uint8_t>(static_cast<size_t>(w) * h)};
    const float s = 1024.0f / static_cast<float>(std::max(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = static_cast<float>(x) / w, v = static_cast<float>(y) / h;
            const float X = x * s, Y = y * s;
            const bool in = inside(u, v);
            const float n = 0.6f * latticeNoise(X / 60, Y / 60, seed + (in ? 7 : 0)) +
                            0.4f * latticeNoise(X / 9, Y / 9, seed + (in ? 9 : 3));
            float r, g, b;
            if (in) {
                const float rib = 0.5f + 0.5f * std::sin(X / 5.0f);
                const float k = 0.55f + 0.35f * n + 0.1f * rib;
                r = 230 * k, g = 120 * k, b = 80 * k;
            } else if (backdrop == Backdrop::Soft) {
                const float du = u - 0.72f, dv = v - 0.28f;
                const float d = std::min(1.0f, std::sqrt(du * du + dv * dv) / 0.75f);
                const float t = d * d * (3 - 2 * d);
                const float grain = 3.0f * (latticeNoise(X, Y, seed + 5) - 0.5f);
                r = 205 - 115 * t + grain, g = 188 - 106 * t + grain, b = 168 - 88 * t + grain;
            } else {
                const float leaf = 0.5f + 0.5f * std::sin((X + Y) / 11.0f + 4 * n);
                const float k = 0.45f + 0.4f * n + 0.15f * leaf;
                r = 90 * k, g = 160 * k, b = 120 * k;
            }
            uint8_t* px = p.image.row(y) + 4 * x;
            px[0] = static_cast<uint8_t>(r), px[1] = static_cast<uint8_t>(g), px[2] = static_cast<uint8_t>(b);
            px[3] = 255;
            p.truth[static_cast<size_t>(y) * w + x] = in ? 1 : 0;
        }
    return p;
}

// A head on a neck on rounded shoulders that run out of the bottom edge, as in a portrait.
inline bool portraitShape(float u, float v) {
    const float hx = (u - 0.5f) / 0.17f, hy = (v - 0.33f) / 0.21f;
    if (hx * hx + hy * hy <= 1) return true;
    if (std::fabs(u - 0.5f) < 0.07f && v > 0.45f && v < 0.7f) return true;
    const float sx = (u - 0.5f) / 0.36f, sy = (v - 0.98f) / 0.32f;
    return sx * sx + sy * sy <= 1;
}

// Intersection over union of a mask (255 = subject, threshold at half) with the truth.
inline double intersectionOverUnion(const std::vector<uint8_t>& mask, const std::vector<uint8_t>& truth) {
    size_t both = 0, either = 0;
    for (size_t i = 0; i < truth.size() && i < mask.size(); ++i) {
        const bool m = mask[i] >= 128, t = truth[i] != 0;
        both += m && t;
        either += m || t;
    }
    return either ? static_cast<double>(both) / static_cast<double>(either) : 0.0;
}

}  // namespace gz::test
