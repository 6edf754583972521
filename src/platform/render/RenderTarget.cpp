/*
 * Keeps the one active target and copies rendered pixels back into a picture. The buffer is
 * premultiplied with its top row first, while the requested area counts from the lower left, so
 * read-back flips the rows and converts each pixel it copies through unpremultiply.
 */
#include "platform/render/RenderTarget.h"

#include <algorithm>

namespace gz {
namespace {
Ref<RenderTarget> activeTarget;
}

Ref<RenderTarget> RenderTarget::create(int w, int h) {
    return Resources::create<RenderTarget>(std::max(1, w), std::max(1, h));
}

RenderTarget* RenderTarget::active() { return activeTarget.get(); }
void RenderTarget::setActive(RenderTarget* t) { activeTarget = Ref<RenderTarget>(t); }

Color32 unpremultiply(uint32_t p) {
    uint8_t a = static_cast<uint8_t>(p >> 24);
    if (a == 0) return {0, 0, 0, 0};
    // Adding a / 2 rounds to nearest: c = 64 at a = 128 gives 16384 / 128 = 128. The cap holds
    // channels larger than their alpha at 255.
    auto un = [a](uint32_t c) { return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
    return {un((p >> 16) & 255), un((p >> 8) & 255), un(p & 255), a};
}

void RenderTarget::readPixels(Picture& dst, const Rect& src, int dx, int dy) const {
    int sx0 = static_cast<int>(src.x), sy0 = static_cast<int>(src.y);
    int w = static_cast<int>(src.width), h = static_cast<int>(src.height);
    const int bpp = dst.bytesPerPixel();
    auto& out = dst.rawMutable();
    for (int y = 0; y < h; ++y) {
        int sy = sy0 + y, ty = dy + y;
        if (sy < 0 || sy >= height_ || ty < 0 || ty >= dst.height()) continue;
        // With a height of 10, source row 0 is buffer row 9.
        const uint32_t* row = pixels_.data() + static_cast<size_t>(height_ - 1 - sy) * width_;
        for (int x = 0; x < w; ++x) {
            int sx = sx0 + x, tx = dx + x;
            if (sx < 0 || sx >= width_ || tx < 0 || tx >= dst.width()) continue;
            Color32 c = unpremultiply(row[sx]);
            uint8_t* o = out.data() + (static_cast<size_t>(ty) * dst.width() + tx) * bpp;
            // One-byte pictures receive the alpha, not a grey value.
            if (bpp == 1) {
                o[0] = c.a;
                continue;
            }
            o[0] = c.r;
            o[1] = c.g;
            o[2] = c.b;
            if (bpp == 4) o[3] = c.a;
        }
    }
}

}  // namespace gz
