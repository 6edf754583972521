/*
 * Runs one upkeep() from start, activation, deactivation and every frame, so the node's sprite is
 * checked against `radius` and `color` at each of them. With no sprite it builds and paints a
 * picture; a changed colour repaints that picture in place, and a changed radius destroys the
 * sprite, leaving the rebuild to the next call. The previous values are what make a steady state
 * cost only comparisons.
 */
#include "toolkit/VelTextureCreateCircle.h"

#include "platform/core/Resource.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz {

void VelTextureCreateCircle::describe(TypeInfo<VelTextureCreateCircle>& t) {
    t.field("radius", &VelTextureCreateCircle::radius).field("color", &VelTextureCreateCircle::color);
}

void VelTextureCreateCircle::paintDisc(Picture& picture, float radius, const Color& color) {
    const Vec2 centre{radius / 2, radius / 2};
    // With radius 50 the centre is (25, 25) and the edge 20, so on row 25 pixel 5 is cleared and
    // pixel 6 keeps the colour.
    const float edge = 0.4f * radius;
    const int w = picture.width(), h = picture.height();
    std::vector<Color> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), color);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (distance({static_cast<float>(x), static_cast<float>(y)}, centre) >= edge)
                pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(w)] = Color::clear();
    picture.setPixels(pixels);
    picture.apply();
}

void VelTextureCreateCircle::upkeep() {
    if (!spriteRenderer) spriteRenderer = node()->getOrAdd<SpriteRenderer>();
    if (!spriteRenderer) return;

    const int side = static_cast<int>(radius);
    // A radius below one pixel truncates to nothing: no picture either.
    if (side > 0 && !spriteRenderer->sprite) {
        Ref<Picture> picture = Picture::create(side, side, PixelFormat::RGBA8, true);
        paintDisc(*picture, radius, color);
        spriteRenderer->setSprite(Sprite::whole(picture));
        // Recorded here so that the colour check below does not paint the new picture twice.
        previousColor = color;
        Resources::sweep();
    }

    if (color != previousColor) {
        previousColor = color;
        if (Sprite* sprite = spriteRenderer->sprite.get(); sprite && sprite->picture())
            paintDisc(*sprite->picture(), radius, color);
    }

    if (radius > 0 && radius != previousRadius) {
        previousRadius = radius;
        if (Sprite* sprite = spriteRenderer->sprite.get()) sprite->destroy();
        Resources::sweep();
    }
}

}  // namespace gz
