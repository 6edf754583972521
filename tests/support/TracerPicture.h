#pragma once
// Pictures whose pixels tell where they came from: pixel (x, y) holds x in red and y in green.

#include <vector>

#include "platform/render/Picture.h"

namespace gz::test {

inline Color32 tracerCode(int x, int y) { return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255}; }

inline Ref<Picture> tracerPicture(int w, int h) {
    Ref<Picture> p = Picture::create(w, h);
    std::vector<Color32> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(x + y * w)] = tracerCode(x, y);
    p->setPixels32(px);
    p->apply();
    return p;
}

}  // namespace gz::test
