#pragma once
// The square a brush dab visits, as the pixel rectangle that has to reach the renderer.

#include <algorithm>
#include <cmath>

#include "platform/render/Picture.h"

namespace gz::cutout {

// The square of a dab of radius r at (cx, cy), its +r row and column left out, cut to a picture
// of w x h pixels.
inline PixelRect dabRect(int cx, int cy, int r, int w, int h) {
    const int x0 = std::max(cx - r, 0), y0 = std::max(cy - r, 0);
    const int x1 = std::min(cx + r, w), y1 = std::min(cy + r, h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// A stroke's dabs between two frames: from `from` (dabbed already) to `to`, centres at most
// `spacing` picture pixels apart, so a fast pointer draws the same line as a slow one. Centres are
// truncated to whole pixels as a single dab's are.
template <class Dab>
void dabsAlong(const Vec2& from, const Vec2& to, float spacing, Dab&& dab) {
    const float length = distance(from, to);
    const int steps = std::max(1, static_cast<int>(std::ceil(length / std::max(spacing, 1.0f))));
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        dab(static_cast<int>(from.x + (to.x - from.x) * t), static_cast<int>(from.y + (to.y - from.y) * t));
    }
}

// Dabs a quarter of the brush apart overlap enough that the line's edge shows no scallops.
inline float dabSpacing(int diameter) { return std::max(1.0f, static_cast<float>(diameter) * 0.25f); }

}  // namespace gz::cutout
