/*
 * Makes sprites over a picture, returning an empty Ref when there is none, and derives their local
 * box from rect, pivot and scale.
 */
#include "platform/render/Sprite.h"

namespace gz {

Ref<Sprite> Sprite::create(const Ref<Picture>& picture, const Rect& rect, const Vec2& pivot, float ppu) {
    if (!picture) return {};
    return Resources::create<Sprite>(picture, rect, pivot, ppu > 0 ? ppu : 100.0f);
}

Ref<Sprite> Sprite::whole(const Ref<Picture>& picture) {
    if (!picture) return {};
    return create(picture, Rect(0, 0, static_cast<float>(picture->width()), static_cast<float>(picture->height())));
}

Bounds Sprite::bounds() const {
    Vec2 size = rect_.size() / pixelsPerUnit_;
    // A pivot of (0, 0) gives +half the size: the centre lies up and right.
    Vec2 center{(0.5f - pivot_.x) * size.x, (0.5f - pivot_.y) * size.y};
    return {Vec3{center, 0}, Vec3{size, 0}};
}

}  // namespace gz
