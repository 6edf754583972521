/*
 * Rasterises a label's text at its on-screen scale and emits it as one tinted image op. collect()
 * derives that scale from the node's transform, lays the text out through options(), and renders
 * again only when an input of the cached bitmap changed. The bitmap is then scaled back to local
 * units, so placement follows the transform while the pixels match the screen.
 */
#include "platform/render/TextLabel.h"

#include <atomic>
#include <cmath>

#include "platform/io/Assets.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/LayoutRect.h"

namespace gz {

void TextLabel::describe(TypeInfo<TextLabel>& t) {
    t.field("text", &TextLabel::text)
        .field("font", &TextLabel::font)
        .field("fontSize", &TextLabel::fontSize)
        .field("color", &TextLabel::color)
        .field("alignment", &TextLabel::alignment)
        .field("verticalAlignment", &TextLabel::verticalAlignment)
        .field("wrap", &TextLabel::wrap)
        .field("lineSpacing", &TextLabel::lineSpacing)
        .field("sortingOrder", &TextLabel::sortingOrder);
}

Ref<Font> TextLabel::defaultFont() {
    // Shared by every label. A failed load leaves it null, so the next call tries again.
    static Ref<Font> font;
    if (!font) {
        std::string err;
        // The cast gives null when the asset is not a font, which leads to the system path below.
        font = Ref<Font>(dynamic_cast<Font*>(Assets::load("fonts/DejaVuSans.ttf", typeid(Font), err)));
        if (!font) font = Font::load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        if (font) font->retained = true;
    }
    return font;
}

Vec2 TextLabel::boxSize() const {
    if (auto* r = node()->get<LayoutRect>()) return r->size();
    return {160, 30};
}

TextLayoutOptions TextLabel::options(float scale) const {
    TextLayoutOptions o;
    Vec2 box = boxSize();
    o.sizePx = fontSize * scale;
    o.h = alignment;
    o.v = verticalAlignment;
    o.wrap = wrap;
    o.boxWidth = box.x * scale;
    o.boxHeight = box.y * scale;
    o.lineSpacing = lineSpacing;
    return o;
}

Vec2 TextLabel::preferredSize() const {
    Ref<Font> f = font ? font : defaultFont();
    if (!f) return {};
    TextLayoutOptions o = options();
    // Without wrapping, the box's current width cannot break lines and so does not affect the
    // measured size.
    o.wrap = false;
    return f->measure(text, o);
}

void TextLabel::collect(DrawContext& ctx) {
    if (text.empty() || color.a <= 0 || fontSize <= 0) return;
    Ref<Font> f = font ? font : defaultFont();
    if (!f) return;
    Affine2 toFrame = ctx.worldToFrame * transform().worldMatrix().affine2();
    // The square root of the area scale gives one uniform factor: a node stretched 2 by 8
    // rasterises at 4, and toFrame still applies the uneven stretch.
    float k = std::sqrt(std::abs(toFrame.determinant()));
    // Written as a negation so that NaN is turned away along with zero.
    if (!(k > 0)) return;
    // Quantise the raster scale a little so small jitters of placement do not re-rasterise.
    k = std::round(k * 64.0f) / 64.0f;
    TextLayoutOptions o = options(k);
    Cache& c = cache_;
    // Every layout input that shapes the bitmap is compared here, and a new one must be added to
    // both the test and the copies below. Colour is left out because it is applied as the op's
    // tint, so a fade reuses the bitmap.
    if (c.text != text || c.font != f.get() || c.size != o.sizePx || c.boxW != o.boxWidth || c.boxH != o.boxHeight ||
        c.h != static_cast<int>(o.h) || c.v != static_cast<int>(o.v) || c.wrap != o.wrap || c.spacing != o.lineSpacing) {
        c.text = text;
        c.font = f.get();
        c.size = o.sizePx;
        c.boxW = o.boxWidth;
        c.boxH = o.boxHeight;
        c.h = static_cast<int>(o.h);
        c.v = static_cast<int>(o.v);
        c.wrap = o.wrap;
        c.spacing = o.lineSpacing;
        c.scale = k;
        c.bitmap = f->render(text, o);
        // Versions of their own, apart from those of pictures and scan layers.
        static std::atomic<uint64_t> versions{uint64_t(1) << 61};
        c.version = versions++;
    }
    if (c.bitmap.empty()) return;
    Vec2 box = boxSize();
    // Bitmap pixels (top-down, relative to the box's top-left) to the node's local units.
    Affine2 bitmapToLocal{1.0f / k, 0, 0, -1.0f / k, -box.x * 0.5f + c.bitmap.offsetX / k,
                          box.y * 0.5f - c.bitmap.offsetY / k};
    DrawOp op;
    op.kind = DrawOp::Kind::Image;
    // The op points into the cached coverage and does not copy it, so the cache must stay
    // unchanged until the op has been drawn.
    op.source = {nullptr, c.bitmap.coverage.data(), c.bitmap.width, c.bitmap.height, c.bitmap.stride, c.version};
    op.sourceRect = {0, 0, static_cast<float>(c.bitmap.width), static_cast<float>(c.bitmap.height)};
    op.sourceToFrame = toFrame * bitmapToLocal;
    op.filter = FilterMode::Bilinear;
    op.tint = color;
    op.blend = BlendMode::Coverage;
    ctx.ops->push_back(std::move(op));
}

}  // namespace gz
