#pragma once
// A sprite: a region of a picture with a pivot and a pixels-per-unit value.

#include <string>

#include "platform/core/Math.h"
#include "platform/render/Picture.h"

namespace gz {

class Sprite : public Resource {
public:
    // `rect` in picture pixels from the lower-left; `pivot` as a fraction of the rect (0.5 = centre).
    static Ref<Sprite> create(const Ref<Picture>& picture, const Rect& rect, const Vec2& pivot = {0.5f, 0.5f},
                              float pixelsPerUnit = 100.0f);
    // Over the whole picture, pivot at the centre, 100 pixels per unit (as the app makes its sprites).
    static Ref<Sprite> whole(const Ref<Picture>& picture);

    const Ref<Picture>& picture() const { return picture_; }
    const Rect& rect() const { return rect_; }
    const Vec2& pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // Local bounds in world units (centre relative to the pivot, size).
    Bounds bounds() const;
    std::string name;

    const char* typeName() const override { return "Sprite"; }

protected:
    Sprite(const Ref<Picture>& picture, const Rect& rect, const Vec2& pivot, float ppu)
        : picture_(picture), rect_(rect), pivot_(pivot), pixelsPerUnit_(ppu) {}
    void onDestroyResource() override { picture_ = nullptr; }

private:
    friend class Resources;
    Ref<Picture> picture_;
    Rect rect_;
    Vec2 pivot_;
    float pixelsPerUnit_;
};

}  // namespace gz
