#pragma once
// Anti-aliased coverage of polygons: clipping to a box, splitting into trapezoids, and rasterising
// those into an 8-bit mask. Coordinates are frame pixels (origin top-left, y down).

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace gz::raster {

// Frame pixels [x0, x1) x [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    PixelBox intersect(const PixelBox& o) const;
};

// Geometry further out than this is refused: float loses the sub-pixel precision that clipping and
// the rasteriser's 16.16 coordinates need, so such a shape would come out as something else.
constexpr float kMaxCoordinate = 1e6f;
// Every point finite and within kMaxCoordinate.
bool usable(const std::vector<Vec2>& points);

// 16.16 fixed-point lines and trapezoids (the layout pixman rasterises).
struct FixedLine {
    int32_t x0, y0, x1, y1;
};
struct Trapezoid {
    int32_t top, bottom;
    FixedLine left, right;
};

// Clips a polygon to a box (Sutherland-Hodgman). Winding numbers inside the box are kept, which is
// all the rasteriser needs, and coordinates stay well inside the 16.16 range.
std::vector<Vec2> clip(std::vector<Vec2> poly, float x0, float y0, float x1, float y1);

// Splits a polygon into trapezoids that together cover what non-zero winding fills, without
// overlaps, so that adding their coverage gives the anti-aliased fill.
std::vector<Trapezoid> trapezoids(const std::vector<Vec2>& poly);

// Adds the coverage of `traps` within `box` to a zeroed mask of box size, rows `stride` bytes
// apart. The whole box is rasterised in one go so each edge is walked from its own top: a pixel's
// coverage never depends on how the frame is later split up.
void rasterise(const std::vector<Trapezoid>& traps, const PixelBox& box, uint8_t* mask, int stride);

// Columns of frame row y (clipped to [x0, x1)) that a polygon may cover: the extent of its edges
// within the row, widened by a pixel so that rounding in the rasteriser can never reach past it.
std::pair<int, int> rowSpan(const std::vector<Vec2>& poly, int y, int x0, int x1);

}  // namespace gz::raster
