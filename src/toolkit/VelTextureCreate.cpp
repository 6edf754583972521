#include "toolkit/VelTextureCreate.h"

#include <vector>

#include "platform/core/Resource.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz {

namespace {

void fill(Picture& picture, const Color& color) {
    std::vector<Color> pixels(static_cast<size_t>(picture.width()) * static_cast<size_t>(picture.height()), color);
    picture.setPixels(pixels);
    picture.apply();
}

}  // namespace

void VelTextureCreate::describe(TypeInfo<VelTextureCreate>& t) {
    t.field("size", &VelTextureCreate::size).field("color", &VelTextureCreate::color);
}

void VelTextureCreate::upkeep() {
    if (!spriteRenderer) spriteRenderer = node()->getOrAdd<SpriteRenderer>();
    if (!spriteRenderer) return;

    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    // A size below one pixel truncates to nothing: no picture either.
    if (w > 0 && h > 0 && !spriteRenderer->sprite) {
        Ref<Picture> picture = Picture::create(w, h, PixelFormat::RGBA8, true);
        fill(*picture, color);
        spriteRenderer->setSprite(Sprite::whole(picture));
        previousColor = color;
        Resources::sweep();
    }

    // Without a picture the colour is only remembered; the next picture is made in it anyway.
    if (color != previousColor) {
        previousColor = color;
        if (Sprite* sprite = spriteRenderer->sprite.get(); sprite && sprite->picture()) fill(*sprite->picture(), color);
    }

    if (size.x > 0 && size.y > 0 && size != previousSize) {
        previousSize = size;
        if (Sprite* sprite = spriteRenderer->sprite.get()) sprite->destroy();
        Resources::sweep();
    }
}

}  // namespace gz
