/*
 * Turns a node's sprite into one image op, or into a scan layer when its material blends that way.
 * The op carries the whole mapping from source pixels to the frame, plus tint, filter and clip.
 * The scan path searches the ops already in the context's list, so the backdrop must be collected
 * before the photo.
 */
#include "platform/render/SpriteRenderer.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/ScanLook.h"

namespace gz {

void SpriteRenderer::describe(TypeInfo<SpriteRenderer>& t) {
    t.property("sprite", &SpriteRenderer::getSprite, &SpriteRenderer::setSprite)
        .property("color", &SpriteRenderer::getColor, &SpriteRenderer::setColor)
        .property("flipX", &SpriteRenderer::getFlipX, &SpriteRenderer::setFlipX)
        .field("sortingOrder", &SpriteRenderer::sortingOrder)
        .field("clipBottom", &SpriteRenderer::clipBottom)
        .field("clipTop", &SpriteRenderer::clipTop)
        .property("shader", &SpriteRenderer::getShaderField, &SpriteRenderer::setShaderField);
}

Material& SpriteRenderer::material() {
    if (!material_) material_ = Material::create();
    return *material_;
}

const std::string& SpriteRenderer::shaderName() const {
    // Static because a reference is returned; reading the name this way creates no material.
    static const std::string plain = Material::kPlainShader;
    return material_ ? material_->shaderName() : plain;
}

Bounds SpriteRenderer::bounds() const {
    Vec3 pos = transform().position();
    if (!sprite) return {pos, {}};
    Bounds local = sprite->bounds();
    Affine2 m = transform().worldMatrix().affine2();
    Vec2 h = local.size.xy() * 0.5f;
    Vec2 c = local.center.xy();
    // Mirroring happens about the pivot, so only the centre's offset changes sign.
    if (flipX) c.x = -c.x;
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    // Rotation can make any corner the extreme one, so all four are transformed.
    for (Vec2 corner : {Vec2{-h.x, -h.y}, Vec2{h.x, -h.y}, Vec2{h.x, h.y}, Vec2{-h.x, h.y}}) {
        Vec2 p = m.apply(c + corner);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {Vec3{(lo + hi) * 0.5f, pos.z}, Vec3{hi - lo, 0}};
}

void SpriteRenderer::collect(DrawContext& ctx) {
    if (!sprite || color->a <= 0) return;
    const Picture* pic = sprite->picture().get();
    if (!pic || pic->premultiplied().empty()) return;
    const Rect& r = sprite->rect();
    float ppu = sprite->pixelsPerUnit();
    float ph = static_cast<float>(pic->height());
    // Source pixels (top-down) to the sprite's local units around its pivot, mirrored on request.
    float sx = flipX ? -1.0f / ppu : 1.0f / ppu;
    float ox = (r.x + sprite->pivot().x * r.width) / ppu;
    // Rows run down while local y runs up: with height 100, a full rect, pivot 0.5 and ppu 100,
    // row 0 lands at 0.5 and row 100 at -0.5.
    Affine2 srcToLocal{sx, 0, 0, -1.0f / ppu, flipX ? ox : -ox, (ph - r.y - sprite->pivot().y * r.height) / ppu};
    DrawOp op;
    op.kind = DrawOp::Kind::Image;
    op.source = SourceImage::of(*pic);  // with its version, so tinted copies last across frames
    // From lower-left to top-down: in a picture 100 high, y 10 with height 20 starts at row 70.
    op.sourceRect = {r.x, ph - r.y - r.height, r.width, r.height};
    op.sourceToFrame = ctx.worldToFrame * transform().worldMatrix().affine2() * srcToLocal;
    op.filter = pic->filter;
    op.wrap = pic->wrap;
    op.tint = color;
    op.blend = material_ ? material_->blend() : BlendMode::Over;
    if (clipTop > clipBottom) {
        // The mapping may flip y, hence the min and max below; a band wholly outside the frame
        // clamps to nothing and draws nothing.
        const float top = ctx.worldToFrame.apply({0, clipTop}).y, bottom = ctx.worldToFrame.apply({0, clipBottom}).y;
        const float y0 = std::clamp(std::min(top, bottom), 0.0f, static_cast<float>(ctx.frameHeight));
        const float y1 = std::clamp(std::max(top, bottom), 0.0f, static_cast<float>(ctx.frameHeight));
        if (y1 <= y0) return;
        op.clip = {0, y0, static_cast<float>(ctx.frameWidth), y1 - y0};
    }
    if (op.blend == BlendMode::Scan) {
        if (!scan_) scan_ = std::make_shared<scan::State>();
        if (scan::appendLayer(*scan_, op, *ctx.ops, ctx.workers)) return;
        op.blend = BlendMode::Over;  // nothing with a look below: the plain photo
    } else {
        // Leaving the Scan blend releases the cached photo and layer.
        scan_.reset();
    }
    ctx.ops->push_back(std::move(op));
}

}  // namespace gz
