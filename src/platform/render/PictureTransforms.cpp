#include "platform/render/PictureTransforms.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace gz {

namespace {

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

struct Shrunk {
    std::vector<Color32> pixels;
    int width = 0;
    int height = 0;
};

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
        const float product = ratio * fw;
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

Ref<Picture> minatureAndRotate(const Ref<Picture>& input, int divisor, const std::string& orientation) {
    if (!input) return {};
    if (divisor <= 0) {
        Log::line("Cannot shrink a picture by " + std::to_string(divisor));
        return {};
    }
    // The shrunk pixels are turned in memory, so no temporary picture is made for them.
    Shrunk s = shrink(*input, divisor);
    int turns = 0;
    if (orientation == "270")
        turns = 1;
    else if (orientation == "180")
        turns = 2;
    else if (orientation == "90")
        turns = 3;
    for (int t = 0; t < turns; ++t) {
        s.pixels = rotateTextureGrid(s.pixels, s.width, s.height);
        std::swap(s.width, s.height);
    }
    Ref<Picture> out = pictureOf(s.pixels, s.width, s.height, PixelFormat::RGBA8);
    input->destroy();
    return out;
}

Ref<Picture> copyPicture(const Picture& input) {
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
