/*
 * Turns, shrinks, crops and duplicates pictures on the CPU by moving pixels between arrays. The
 * turn and shrink paths pull the input out as a pixel array, rearrange it in memory and hand the
 * result to one helper that builds and applies the new picture. The rectangle copy instead works
 * on raw row bytes, so it can convert between formats as it goes, and leaves applying the output
 * to its caller. Nothing is kept between calls; the only input ever destroyed is the one given to
 * the combined shrink and turn.
 */
#include "platform/render/PictureTransforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"

namespace gz {

namespace {

// Walks the input in order and scatters each pixel to its turned place. For a 3 x 2 input the
// output is 2 wide and 3 high: input index 0 lands at 1 and input index 5 at 4. `in` must hold at
// least w * h pixels, as the output takes its size.
template <class P>
std::vector<P> turnQuarter(const std::vector<P>& in, int w, int h) {
    std::vector<P> out(in.size());
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) out[(h - 1 - i) + j * h] = in[j + i * w];
    return out;
}

Ref<Picture> pictureOf(const std::vector<Color32>& pixels, int width, int height, PixelFormat format) {
    Ref<Picture> out = Picture::create(width, height, format, false);
    out->setPixels32(pixels);
    out->apply();
    return out;
}

// Pixels travel with their dimensions so that further turns can run before a picture is built.
struct Shrunk {
    std::vector<Color32> pixels;
    int width = 0;
    int height = 0;
};

// Expects a positive divisor; both callers refuse others first. Rounding the size up keeps at
// least one pixel per side of a non-empty picture, however large the divisor.
Shrunk shrink(const Picture& input, int divisor) {
    const int w = input.width();
    const int h = input.height();
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    const float fd = static_cast<float>(divisor);
    Shrunk s;
    s.width = static_cast<int>(std::ceil(fw / fd));
    s.height = static_cast<int>(std::ceil(fh / fd));
    const std::vector<Color32> in = input.getPixels32();
    s.pixels.resize(static_cast<size_t>(s.width) * s.height);
    const float fwOut = static_cast<float>(s.width);
    const float fhOut = static_cast<float>(s.height);
    // Columns first: one source column per output column, shared by every row.
    std::vector<int> column(s.width);
    for (int j = 0; j < s.width; ++j) {
        const float ratio = static_cast<float>(j) / fwOut;
        // Samples spread over the full width rather than stepping by the divisor: 10 columns
        // shrunk by 3 give 4, taken from source columns 0, 2, 5 and 7. Merging the two steps into
        // one integer formula could pick other columns.
        const float product = ratio * fw;
        // The cap keeps a product rounded up to the full width inside the row.
        column[j] = std::min(static_cast<int>(std::floor(product)), w - 1);
    }
    for (int i = 0; i < s.height; ++i) {
        const float ratio = static_cast<float>(i) / fhOut;
        const float product = ratio * fh;
        const int sy = std::min(static_cast<int>(std::floor(product)), h - 1);
        const Color32* src = in.data() + static_cast<size_t>(sy) * w;
        Color32* dst = s.pixels.data() + static_cast<size_t>(i) * s.width;
        for (int j = 0; j < s.width; ++j) dst[j] = src[column[j]];
    }
    return s;
}

}  // namespace

std::vector<Color> rotateTextureGrid(const std::vector<Color>& pixels, int width, int height) {
    return turnQuarter(pixels, width, height);
}

std::vector<Color32> rotateTextureGrid(const std::vector<Color32>& pixels, int width, int height) {
    return turnQuarter(pixels, width, height);
}

Ref<Picture> rotateTexture(const Picture& input, PixelFormat format) {
    const int w = input.width();
    const int h = input.height();
    return pictureOf(rotateTextureGrid(input.getPixels32(), w, h), h, w, format);
}

Ref<Picture> minature(const Picture& input, int divisor) {
    if (divisor <= 0) {
        Log::line("Cannot shrink a picture by " + std::to_string(divisor));
        return {};
    }
    Shrunk s = shrink(input, divisor);
    return pictureOf(s.pixels, s.width, s.height, PixelFormat::RGBA8);
}

// A null input or a refused divisor returns none and leaves the input undestroyed.
Ref<Picture> minatureAndRotate(const Ref<Picture>& input, int divisor, const std::string& orientation) {
    if (!input) return {};
    if (divisor <= 0) {
        Log::line("Cannot shrink a picture by " + std::to_string(divisor));
        return {};
    }
    // The shrunk pixels are turned in memory, so no temporary picture is made for them.
    Shrunk s = shrink(*input, divisor);
    // The angles are clockwise but each turn goes counter-clockwise, so 270 needs one turn and 90
    // needs three.
    int turns = 0;
    if (orientation == "270")
        turns = 1;
    else if (orientation == "180")
        turns = 2;
    else if (orientation == "90")
        turns = 3;
    for (int t = 0; t < turns; ++t) {
        s.pixels = rotateTextureGrid(s.pixels, s.width, s.height);
        // The next turn indexes by the current width, so the dimensions must follow each turn;
        // after two they are back as they were.
        std::swap(s.width, s.height);
    }
    Ref<Picture> out = pictureOf(s.pixels, s.width, s.height, PixelFormat::RGBA8);
    input->destroy();
    return out;
}

namespace {

Color32 readPixel(const uint8_t* p, PixelFormat f) {
    switch (f) {
        case PixelFormat::RGBA8:
            return {p[0], p[1], p[2], p[3]};
        case PixelFormat::RGB8:
            return {p[0], p[1], p[2], 255};
        case PixelFormat::A8:
            return {255, 255, 255, p[0]};
    }
    return {};
}

void writePixel(uint8_t* p, PixelFormat f, const Color32& c) {
    switch (f) {
        case PixelFormat::RGBA8:
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            break;
        case PixelFormat::RGB8:
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
            break;
        case PixelFormat::A8:
            p[0] = c.a;
            break;
    }
}

// `count` pixels from `src` in format `sf` to `dst` in format `df`.
void convertRun(const uint8_t* src, PixelFormat sf, uint8_t* dst, PixelFormat df, int count) {
    if (count <= 0) return;
    const size_t sb = size_t(bytesPerPixel(sf)), db = size_t(bytesPerPixel(df));
    if (sf == df) {
        // Equal formats need no conversion, so the run is copied as bytes, alpha included.
        std::memcpy(dst, src, size_t(count) * sb);
        return;
    }
    // The export clip's and the cut-out's cases, over whole frames and photos: no per-pixel switch.
    if (sf == PixelFormat::RGBA8 && df == PixelFormat::RGB8) {
        for (int j = 0; j < count; ++j, src += 4, dst += 3) dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
        return;
    }
    if (sf == PixelFormat::RGB8 && df == PixelFormat::RGBA8) {
        for (int j = 0; j < count; ++j, src += 3, dst += 4)
            dst[0] = src[0], dst[1] = src[1], dst[2] = src[2], dst[3] = 255;
        return;
    }
    // Only pairs with A8 on one side get here; A8 to RGB8, for instance, comes out plain white.
    for (int j = 0; j < count; ++j, src += sb, dst += db) writePixel(dst, df, readPixel(src, sf));
}

}  // namespace

void copyPixelRect(const Picture& source, int x0, int y0, Picture& out) {
    const int sw = source.width(), sh = source.height(), w = out.width(), h = out.height();
    // Without a source pixel there is no edge to repeat, and the clamps below need an upper bound
    // that is not negative.
    if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return;
    const PixelFormat sf = source.format(), df = out.format();
    const size_t sb = size_t(bytesPerPixel(sf)), db = size_t(bytesPerPixel(df));
    // Columns [0, first) lie left of the source, [first, last) inside it, [last, w) right of it.
    const int first = std::clamp(-x0, 0, w);
    // With `first` as the lower bound the three spans never overlap, even when the rectangle
    // misses the source. A source 4 wide, x0 = -2 and w = 8 give first = 2 and last = 6: two edge
    // columns, four copied, two edge columns.
    const int last = std::clamp(sw - x0, first, w);
    for (int i = 0; i < h; ++i) {
        // Rows above or below the source repeat its nearest row, so corners outside take the
        // corner pixel.
        const uint8_t* row = source.row(std::clamp(i + y0, 0, sh - 1)).data();
        uint8_t* o = out.rowMutable(i).data();
        if (first > 0) {
            const Color32 edge = readPixel(row, sf);
            for (int j = 0; j < first; ++j) writePixel(o + size_t(j) * db, df, edge);
        }
        if (last > first) convertRun(row + size_t(x0 + first) * sb, sf, o + size_t(first) * db, df, last - first);
        if (last < w) {
            const Color32 edge = readPixel(row + size_t(sw - 1) * sb, sf);
            for (int j = last; j < w; ++j) writePixel(o + size_t(j) * db, df, edge);
        }
    }
}

Ref<Picture> copyPicture(const Picture& input) {
    // Same format and mip setting as the input; the remaining settings are not arguments of create
    // and are carried over one by one.
    Ref<Picture> out = Picture::create(input.width(), input.height(), input.format(), input.mipmaps());
    out->linear = input.linear;
    out->filter = input.filter;
    out->wrap = input.wrap;
    out->anisoLevel = input.anisoLevel;
    out->name = input.name;
    out->setPixels32(input.getPixels32());
    out->apply();
    return out;
}

}  // namespace gz
