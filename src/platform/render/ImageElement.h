#pragma once
// A UI image element: shows a picture (or a camera feed's picture) stretched over its layout
// rectangle, tinted by `color`.

#include "platform/core/Redraw.h"
#include "platform/render/Drawable.h"
#include "platform/render/Picture.h"

namespace gz {

template <class T>
class TypeInfo;

class ImageElement : public Drawable {
public:
    Ref<Picture> texture;
    Color color = Color::white();
    static void describe(TypeInfo<ImageElement>& t);
    void setTexture(const Ref<Picture>& p) { redraw::assign(texture, p); }
    void setColor(const Color& c) { redraw::assign(color, c); }
    void collect(DrawContext& ctx) override;
};

}  // namespace gz
