#pragma once
// Brush helpers shared by the cut-out's brushes: the pixel box a dab covers, and making only that
// box of a picture visible to the renderer.

#include <algorithm>

#include "platform/render/Picture.h"

namespace gz::cutout {

// Pixels [x0, x1) x [y0, y1) of a picture; empty when x1 <= x0 or y1 <= y0.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// The square a dab of radius r at (cx, cy) visits (its +r row and column left out), cut to a
// picture of w x h pixels.
inline PixelBox dabBox(int cx, int cy, int r, int w, int h) {
    return {std::max(cx - r, 0), std::max(cy - r, 0), std::min(cx + r, w), std::min(cy + r, h)};
}

// Makes the writes inside `box` visible; pixels outside it must not have changed since the last
// apply.
inline void applyBox(Picture& picture, const PixelBox& box) {
    if (box.empty()) return;
    picture.apply();
}

}  // namespace gz::cutout
