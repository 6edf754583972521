/*
 * Each frame crops the checker picture to the target's aspect, then stretches that crop over the
 * target's bounds. onStart keeps the whole picture, since the node's sprite is replaced by crops
 * of it.
 */
#include "cutout/Checkerboard.h"

#include <cmath>

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void Checkerboard::describe(TypeInfo<Checkerboard>& t) { t.field("target", &Checkerboard::target); }

void Checkerboard::onStart() {
    spriteRenderer = node()->get<SpriteRenderer>();
    if (spriteRenderer && spriteRenderer->sprite) checker = spriteRenderer->sprite->picture();
}

void Checkerboard::onFrame() {
    if (!spriteRenderer || !checker) return;
    const Bounds b = target && target->sprite ? target->bounds() : Bounds{};
    if (b.size.x <= 0 || b.size.y <= 0) {
        spriteRenderer->setAlpha(0);
        return;
    }
    spriteRenderer->setAlpha(1);
    const float side = static_cast<float>(std::min(checker->width(), checker->height()));
    const float aspect = b.size.x / b.size.y;
    // A checker side of 512 and a target twice as wide as high give a crop of 512 x 256.
    const Rect rect =
        aspect >= 1 ? Rect{0, 0, side, std::floor(side / aspect)} : Rect{0, 0, std::floor(side * aspect), side};
    // A new sprite is made only when the crop changes.
    if (rect != shownRect && rect.width >= 1 && rect.height >= 1) {
        spriteRenderer->setSprite(Sprite::create(checker, rect));
        shownRect = rect;
    }
    // Measured after the swap, because the scale must fit the current crop.
    const Vec3 own = spriteRenderer->sprite->bounds().size;
    if (own.x <= 0 || own.y <= 0) return;
    transform().setLossyScale({b.size.x / own.x, b.size.y / own.y, 1});
    transform().setPosition({b.center.x, b.center.y, transform().position().z});
}

}  // namespace gz
