#pragma once
// Source colours of frame pixels under an affine map, sampled as pixman's affine fetchers do:
// 16.16 positions with each product rounded, 7-bit bilinear weights, a truncating sum. The same
// transform thus gives the same bytes here and in pixman, and a pixel's colour never depends on
// where its span starts.
//
// Maps that only scale (and mirror) take a faster road to the very same bytes: the taps of every
// column are worked out once per span of columns, and each row blends its two source rows once.

#include <cstdint>
#include <vector>

namespace gz::sample {

struct Source {
    const uint8_t* bits = nullptr;  // premultiplied ARGB32, rows from the top
    int width = 0, height = 0, strideBytes = 0;
    bool nearest = false;  // else bilinear
    bool repeat = false;   // else the border pixels extend
    // Frame pixel -> source pixel in 16.16, rows of pixman's affine matrix.
    int32_t m[2][3] = {{65536, 0, 0}, {0, 65536, 0}};

    bool scaleOnly() const { return m[0][1] == 0 && m[1][0] == 0; }
};

// Any affine map, one pixel at a time: frame pixels (x .. x + count - 1, y).
void row(const Source& s, int x, int y, int count, uint32_t* out);

// The coverage (alpha) alone, for frame pixels (x .. x + count - 1, y), as pixman samples it: of
// 8-bit coverage rows when `a8`, else of the ARGB32 pixels' alpha.
void alphaRow(const Source& s, bool a8, int x, int y, int count, uint8_t* out);

// Scale-only maps: the taps of the columns [x0, x1) are worked out once (shared by every band),
// then row() samples any run of them on any row, with a scratch row of its own.
class ScaledColumns {
public:
    void prepare(const Source& s, int x0, int x1);
    void row(const Source& s, int x, int y, int count, uint32_t* out, std::vector<int16_t>& scratch) const;

private:
    int x0_ = 0;
    std::vector<int32_t> left_, right_;  // source column of each frame column (and its neighbour)
    std::vector<uint16_t> weight_;       // 7-bit weight of the right one
    int lo_ = 0, hi_ = 0;                // source columns the taps reach
};

}  // namespace gz::sample
