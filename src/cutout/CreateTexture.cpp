/*
 * Builds a one-colour picture at start and shows it whole; without a sprite renderer on the node
 * it does nothing.
 */
#include "cutout/CreateTexture.h"

#include <vector>

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void CreateTexture::describe(TypeInfo<CreateTexture>& t) {
    t.field("size", &CreateTexture::size).field("color", &CreateTexture::color);
}

void CreateTexture::onStart() {
    spriteRenderer = node()->get<SpriteRenderer>();
    if (!spriteRenderer) return;
    // Fractions are dropped, so 99.9 gives 99 pixels, and a size below 1 leaves the sprite
    // unchanged.
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    if (w <= 0 || h <= 0) return;
    Ref<Picture> picture = Picture::create(w, h, PixelFormat::RGBA8, true);
    const std::vector<Color32> fill(static_cast<size_t>(w) * h, Color32::from(color));
    picture->setPixels32(fill);
    picture->apply();
    spriteRenderer->setSprite(Sprite::whole(picture));
}

}  // namespace gz
