#pragma once
// The square a brush dab visits, as the pixel rectangle that has to reach the renderer.

#include <algorithm>

#include "platform/render/Picture.h"

namespace gz::cutout {

// The square of a dab of radius r at (cx, cy), its +r row and column left out, cut to a picture
// of w x h pixels.
inline PixelRect dabRect(int cx, int cy, int r, int w, int h) {
    const int x0 = std::max(cx - r, 0), y0 = std::max(cy - r, 0);
    const int x1 = std::min(cx + r, w), y1 = std::min(cy + r, h);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace gz::cutout
