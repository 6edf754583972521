#pragma once
// A UI image element: shows a picture (or a camera feed's picture) stretched over its layout
// rectangle, tinted by `color`.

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
    void collect(DrawContext& ctx) override;
};

}  // namespace gz
