/*
 * Rotates by throwing each source pixel onto a larger square and then repairing the gaps that
 * rounding leaves. The marker colour stands for "nothing landed here" through both passes and
 * becomes transparent only at the end, so that order matters.
 */
#include "export/PictureRotation.h"

#include <algorithm>
#include <cmath>

namespace gz::exporting {

Vec2 position(const Vec2& center, float dist, float rotation) {
    return {center.x + std::cos(rotation * 0.017453292f) * dist, center.y + std::sin(rotation * 0.017453292f) * dist};
}

bool compareColors(const Color& one, const Color& two) {
    return one.r == two.r && one.g == two.g && one.b == two.b && one.a == two.a;
}

Ref<Picture> rotatePicture(const Picture& source, float angle, const Color& markerColor) {
    const int w = source.width(), h = source.height();
    // A square's diagonal is about 1.414 times its side, so 1.5 leaves room for the corners at any
    // angle: 100 x 100 has a diagonal of 141 and gets 150.
    const int side = static_cast<int>(std::max(static_cast<float>(w), static_cast<float>(h)) * 1.5f);
    Ref<Picture> out = Picture::create(side, side, PixelFormat::RGBA8, false);
    out->filter = FilterMode::Trilinear;
    out->wrap = WrapMode::Repeat;
    // Pictures hold bytes, so "equals the marker" means equals the marker as stored.
    const Color32 marker = Color32::from(markerColor);
    std::vector<Color32> px(static_cast<size_t>(side) * side, marker);

    const Vec2 d{static_cast<float>(side / 2), static_cast<float>(side / 2)};
    const Vec2 s{static_cast<float>(w / 2), static_cast<float>(h / 2)};
    const std::vector<Color32> src = source.getPixels32();
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            const Vec2 p{static_cast<float>(j), static_cast<float>(i)};
            const float theta = degreeBetweenPoints(p, s) + 180.0f + angle;
            // The distance to the centre is kept and only the direction changes. Flooring can put
            // two pixels in one place, where the later wins, and leave another place empty.
            const Vec2 q = position(d, distance(p, s), theta);
            const int x = static_cast<int>(std::floor(q.x)), y = static_cast<int>(std::floor(q.y));
            if (x < 0 || y < 0 || x >= side || y >= side) continue;
            px[static_cast<size_t>(y) * side + x] = src[static_cast<size_t>(i) * w + j];
        }
    }

    auto at = [&](int x, int y) -> Color32& {
        // Wraps round the edges: x = -1 with side 150 gives -1 + 150 = 149, where a plain
        // remainder would stay negative.
        x = ((x % side) + side) % side;
        y = ((y % side) + side) % side;
        return px[static_cast<size_t>(y) * side + x];
    };
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            if (at(j, i) != marker) continue;
            // Only a pixel with all four neighbours set counts as a hole, which keeps the empty
            // area around the picture empty. Fills are made in place, so a filled pixel counts as
            // set for those after it.
            if (at(j - 1, i) == marker || at(j + 1, i) == marker || at(j, i + 1) == marker || at(j, i - 1) == marker)
                continue;
            at(j, i) = at(j - 1, i);
        }
    }
    for (Color32& c : px)
        if (c == marker) c = Color32{0, 0, 0, 0};
    out->setPixels32(px);
    out->apply();
    return out;
}

}  // namespace gz::exporting
