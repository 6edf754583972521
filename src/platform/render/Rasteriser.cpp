/*
 * Turns a polygon into 8-bit coverage in steps that feed one another: check the points, clip them
 * to a box, split the outline into 16.16 trapezoids, and let pixman add those to a mask. The split
 * narrows 64-bit values to int32_t, so points must already lie within 32768 of zero; the point
 * check allows far more, and clipping to a small enough box is what brings them in range. No state
 * is kept between calls. rowSpan works from the polygon alone.
 */
#include "platform/render/Rasteriser.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace gz::raster {
namespace {

// rasterise() hands its trapezoids to pixman through a pointer cast, so size and member offsets
// must agree.
static_assert(sizeof(Trapezoid) == sizeof(pixman_trapezoid_t) &&
              offsetof(pixman_trapezoid_t, left) == offsetof(Trapezoid, left) &&
              offsetof(pixman_trapezoid_t, right) == offsetof(Trapezoid, right));

inline int64_t toFixed(double v) { return std::llround(v * 65536.0); }

}  // namespace

// Boxes that don't overlap give an inverted result: [0, 10) with [20, 30) becomes x0 = 20, x1 =
// 10. Check empty() before using width() or height().
PixelBox PixelBox::intersect(const PixelBox& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

bool usable(const std::vector<Vec2>& points) {
    return std::all_of(points.begin(), points.end(), [](const Vec2& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= kMaxCoordinate &&
               std::fabs(p.y) <= kMaxCoordinate;
    });
}

std::vector<Vec2> clip(std::vector<Vec2> poly, float x0, float y0, float x1, float y1) {
    // Each pass cuts poly along one side and leaves the result for the next. cross() runs only
    // when one end is inside and the other outside, so its divisor can't be zero. At x = 10 the
    // edge (0, 0) to (40, 20) is cut at y = 20 * 10 / 40 = 5.
    auto pass = [&poly](auto inside, auto cross) {
        std::vector<Vec2> out;
        out.reserve(poly.size() + 4);
        for (size_t i = 0; i < poly.size(); ++i) {
            const Vec2& a = poly[i];
            const Vec2& b = poly[(i + 1) % poly.size()];
            bool ia = inside(a), ib = inside(b);
            if (ia) out.push_back(a);
            if (ia != ib) out.push_back(cross(a, b));
        }
        poly = std::move(out);
    };
    auto atX = [](float x) {
        return [x](const Vec2& a, const Vec2& b) { return Vec2{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    auto atY = [](float y) {
        return [y](const Vec2& a, const Vec2& b) { return Vec2{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    pass([x0](const Vec2& p) { return p.x >= x0; }, atX(x0));
    if (!poly.empty()) pass([x1](const Vec2& p) { return p.x <= x1; }, atX(x1));
    if (!poly.empty()) pass([y0](const Vec2& p) { return p.y >= y0; }, atY(y0));
    if (!poly.empty()) pass([y1](const Vec2& p) { return p.y <= y1; }, atY(y1));
    return poly;
}

std::vector<Trapezoid> trapezoids(const std::vector<Vec2>& poly) {
    struct Edge {
        int64_t x0, y0, x1, y1;
        int dir;
        double xAt(double y) const { return x0 + double(x1 - x0) * (y - y0) / double(y1 - y0); }
    };
    std::vector<Edge> edges;
    std::vector<int64_t> ys;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        int64_t ax = toFixed(poly[i].x), ay = toFixed(poly[i].y);
        int64_t bx = toFixed(poly[(i + 1) % n].x), by = toFixed(poly[(i + 1) % n].y);
        // A horizontal edge bounds no area, and its height still enters ys through the next edge
        // that leaves it.
        if (ay == by) continue;
        if (ay < by)
            edges.push_back({ax, ay, bx, by, 1});
        else
            edges.push_back({bx, by, ax, ay, -1});
        ys.push_back(ay);
    }
    if (edges.size() < 2) return {};
    // Crossings must start a new row of trapezoids, or the left/right order would flip inside one.
    if (edges.size() <= 1024) {
        for (size_t i = 0; i < edges.size(); ++i) {
            for (size_t j = i + 1; j < edges.size(); ++j) {
                const Edge &e = edges[i], &f = edges[j];
                int64_t top = std::max(e.y0, f.y0), bottom = std::min(e.y1, f.y1);
                if (bottom <= top) continue;
                double d0 = e.xAt(double(top)) - f.xAt(double(top));
                double d1 = e.xAt(double(bottom)) - f.xAt(double(bottom));
                // Edges that meet just at an end of their overlap need no new height, since both
                // ends are already in ys.
                if ((d0 < 0) == (d1 < 0) || d0 == 0 || d1 == 0) continue;
                // The gap changes linearly: -2 at the top and 6 at the bottom put the crossing at
                // -2 / -8, a quarter of the way down.
                double y = top + (bottom - top) * (d0 / (d0 - d1));
                ys.push_back(std::llround(y));
            }
        }
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    auto line = [](const Edge& e) { return FixedLine{int32_t(e.x0), int32_t(e.y0), int32_t(e.x1), int32_t(e.y1)}; };
    std::vector<Trapezoid> traps;
    std::vector<std::pair<double, const Edge*>> active;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        int64_t top = ys[k], bottom = ys[k + 1];
        // Edges meeting at a corner have equal x there, so they are ordered halfway down the band,
        // where they have parted.
        double mid = 0.5 * double(top + bottom);
        active.clear();
        for (const Edge& e : edges)
            if (e.y0 <= top && e.y1 >= bottom) active.push_back({e.xAt(mid), &e});
        std::sort(active.begin(), active.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Directions 1, 1, -1, -1 give windings 1, 2, 1, 0: one trapezoid from the first edge to
        // the fourth.
        int winding = 0;
        const Edge* left = nullptr;
        for (const auto& [x, e] : active) {
            int before = winding;
            winding += e->dir;
            if (before == 0 && winding != 0)
                left = e;
            else if (before != 0 && winding == 0 && left)
                traps.push_back({int32_t(top), int32_t(bottom), line(*left), line(*e)});
        }
    }
    return traps;
}

void rasterise(const std::vector<Trapezoid>& traps, const PixelBox& box, uint8_t* mask, int stride) {
    if (traps.empty() || box.empty()) return;
    // The image wraps the caller's mask without owning it, and pixman requires a stride that is a
    // multiple of four.
    pixman_image_t* image =
        pixman_image_create_bits(PIXMAN_a8, box.width(), box.height(), reinterpret_cast<uint32_t*>(mask), stride);
    pixman_add_trapezoids(image, int16_t(-box.x0), -box.y0, int(traps.size()),
                          reinterpret_cast<const pixman_trapezoid_t*>(traps.data()));
    pixman_image_unref(image);
}

std::pair<int, int> rowSpan(const std::vector<Vec2>& poly, int y, int x0, int x1) {
    const double top = y, bottom = y + 1.0;
    double lo = 1e30, hi = -1e30;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2& a = poly[i];
        const Vec2& b = poly[(i + 1) % poly.size()];
        if (std::max(a.y, b.y) < top || std::min(a.y, b.y) > bottom) continue;
        double xa = a.x, xb = b.x;
        if (a.y != b.y) {
            // For row 4, the edge (0, 0) to (10, 20) has k = 0.5 and covers x from 2 to 2.5, which
            // widens to columns [1, 4). Clamping keeps the line from being extended past its ends.
            const double k = (double(b.x) - a.x) / (double(b.y) - a.y);
            xa = a.x + k * (std::clamp(top, double(std::min(a.y, b.y)), double(std::max(a.y, b.y))) - a.y);
            xb = a.x + k * (std::clamp(bottom, double(std::min(a.y, b.y)), double(std::max(a.y, b.y))) - a.y);
        }
        lo = std::min({lo, xa, xb});
        hi = std::max({hi, xa, xb});
    }
    if (lo > hi) return {x0, x0};
    return {std::max(x0, int(std::floor(lo)) - 1), std::min(x1, int(std::ceil(hi)) + 1)};
}

}  // namespace gz::raster
