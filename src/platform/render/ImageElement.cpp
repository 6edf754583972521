/*
 * Registers the element's fields for reflection and turns a node that has both a picture and a
 * layout rectangle into one image draw op.
 */
#include "platform/render/ImageElement.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/LayoutRect.h"

namespace gz {

void ImageElement::describe(TypeInfo<ImageElement>& t) {
    t.field("texture", &ImageElement::texture).field("color", &ImageElement::color).field("sortingOrder", &ImageElement::sortingOrder);
}

void ImageElement::collect(DrawContext& ctx) {
    const Picture* pic = texture.get();
    auto* rect = node()->get<LayoutRect>();
    if (!pic || !rect || pic->premultiplied().empty() || color.a <= 0) return;
    // Source y runs down and local y up, hence the negated height. A 100 x 50 picture on a 200 x
    // 100 rectangle scales by 2 and -2, and source (0, 0) lands at (-100, 50), the top-left
    // corner.
    float w = static_cast<float>(pic->width()), h = static_cast<float>(pic->height());
    // Source pixels (top-down) stretched over the rectangle centred on the node.
    Affine2 srcToLocal{rect->width / w, 0, 0, -rect->height / h, -rect->width * 0.5f, rect->height * 0.5f};
    DrawOp op;
    op.source = {pic->premultiplied().data(), nullptr, pic->width(), pic->height(), pic->width() * 4};
    op.sourceRect = {0, 0, w, h};
    op.sourceToFrame = ctx.worldToFrame * transform().worldMatrix().affine2() * srcToLocal;
    op.filter = pic->filter;
    op.wrap = pic->wrap;
    op.tint = color;
    ctx.ops->push_back(std::move(op));
}

}  // namespace gz
