#pragma once
// A plain 8-bit RGBA pixel buffer for the import pipeline, rows from the TOP (as decoders deliver
// them), and the two operations applied between decoding and the final picture.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace gz {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // 4 bytes per pixel, straight alpha

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4) {}
    uint8_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * width * 4; }
    const uint8_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * width * 4; }
};

// The size whose longer side is at most `maxSize`, aspect kept, the shorter side rounded to nearest
// (never below 1). Sizes already within the limit, and maxSize <= 0, are returned unchanged.
void fitWithin(int width, int height, int maxSize, int& outWidth, int& outHeight);

// Area-averaging downscale: every output pixel is the mean of the source area it covers, with partial
// pixels weighted by their exact coverage. Separable, fixed point. Transparent pixels do not bleed
// their colour (the average is taken over premultiplied values); `mayHaveAlpha` false skips looking
// for them (JPEG). Upscaling is not supported: target sizes larger than the source are clamped to it.
RgbaImage resizeArea(const RgbaImage& src, int width, int height, bool mayHaveAlpha = true);

// The same area downscale fed one source row at a time, from the top, so that a large image is never
// held whole: memory stays near the output size plus a few source rows. Gives the very bytes
// resizeArea gives.
class AreaDownscaler {
public:
    // Target sizes are clamped to 1..source size; with nothing to reduce the rows are copied.
    AreaDownscaler(int srcWidth, int srcHeight, int width, int height, bool mayHaveAlpha = true);
    ~AreaDownscaler();
    AreaDownscaler(const AreaDownscaler&) = delete;
    AreaDownscaler& operator=(const AreaDownscaler&) = delete;

    // The next source row (srcWidth RGBA pixels, straight alpha); rows past the last are ignored.
    void addRow(const uint8_t* rgba);
    // The result once every source row was added (an image of the target size in any case).
    RgbaImage finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Turns the stored image into its upright view for an EXIF orientation tag (1..8); other values are
// treated as 1.
RgbaImage applyExifOrientation(RgbaImage src, int orientation);

}  // namespace gz
