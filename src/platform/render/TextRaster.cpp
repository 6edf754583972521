/*
 * Blends rendered glyph coverage into a picture's pixels on the CPU. drawTextLabel() turns a
 * label's settings into layout options and a top-left corner, and drawText() renders, clips to the
 * picture, blends each inked pixel with layOver() and applies the changed rectangle.
 */
#include "platform/render/TextRaster.h"

#include <algorithm>
#include <cmath>

#include "platform/render/TextLabel.h"

namespace gz {
namespace {

// The clamp comes first so that adding a half cannot pass 255: 255.5 truncates to 255.
inline uint8_t toByteRounded(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// Straight-alpha "over" of colour `c` at opacity `a` (0..1) on one stored pixel.
void layOver(uint8_t* px, PixelFormat format, const Color32& c, float a) {
    // A single-channel picture takes only the opacity; the colour is ignored.
    if (format == PixelFormat::A8) {
        px[0] = toByteRounded(a * 255.0f + px[0] * (1 - a));
        return;
    }
    const float below = format == PixelFormat::RGB8 ? 1.0f : px[3] / 255.0f;
    const float out = a + below * (1 - a);
    if (out <= 0) return;
    const uint8_t src[3] = {c.r, c.g, c.b};
    // Dividing by the resulting alpha keeps the colour straight. Half-opaque red over a clear
    // pixel gives 255 * 0.5 / 0.5 = 255 with alpha 128, not a darkened 128.
    for (int i = 0; i < 3; ++i) px[i] = toByteRounded((src[i] * a + px[i] * below * (1 - a)) / out);
    if (format == PixelFormat::RGBA8) px[3] = toByteRounded(out * 255.0f);
}

}  // namespace

PixelRect drawText(Picture& target, Font& font, std::string_view utf8, const TextLayoutOptions& options,
                   const Color& colour, Vec2 boxTopLeft) {
    const Color32 c = Color32::from(colour);
    if (utf8.empty() || c.a == 0 || target.raw().empty()) return {};
    const TextBitmap bitmap = font.render(utf8, options);
    if (bitmap.empty()) return {};
    // Bitmap row r (from the top) lies on picture row top - 1 - offsetY - r.
    const int left = int(std::lround(boxTopLeft.x)) + bitmap.offsetX;
    // One past the highest inked row, as picture rows count upwards. With top 100 and height 20,
    // bitmap row 0 lands on row 99 and row 19 on row 80.
    const int top = int(std::lround(boxTopLeft.y)) - bitmap.offsetY;
    // Clipping here keeps both the coverage and the row indices below in range.
    const PixelRect inked = PixelRect{left, top - bitmap.height, bitmap.width, bitmap.height}.intersected(target.bounds());
    if (inked.empty()) return {};
    const int bpp = target.bytesPerPixel();
    const float opacity = c.a / 255.0f;
    for (int y = inked.y; y < inked.yMax(); ++y) {
        const uint8_t* coverage = bitmap.coverage.data() + size_t(top - 1 - y) * bitmap.stride;
        uint8_t* row = target.rowMutable(y).data();
        for (int x = inked.x; x < inked.xMax(); ++x) {
            const uint8_t cover = coverage[x - left];
            if (cover) layOver(row + size_t(x) * bpp, target.format(), c, cover / 255.0f * opacity);
        }
    }
    target.apply(inked);
    return inked;
}

PixelRect drawTextLabel(Picture& target, const TextLabel& label, Vec2 boxCentre, float pixelsPerUnit) {
    if (label.text.empty() || label.fontSize <= 0 || !(pixelsPerUnit > 0)) return {};
    Ref<Font> font = label.font ? label.font : TextLabel::defaultFont();
    if (!font) return {};
    const TextLayoutOptions options = label.options(pixelsPerUnit);
    // Picture y points up, so the top edge is the centre plus half the height: centre (100, 50)
    // with a 160 by 30 box gives (20, 65).
    const Vec2 topLeft{boxCentre.x - options.boxWidth * 0.5f, boxCentre.y + options.boxHeight * 0.5f};
    return drawText(target, *font, label.text, options, label.color, topLeft);
}

}  // namespace gz
