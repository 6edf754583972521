/*
 * Blends a sprite's alpha in a straight line from its captured value to the target; with no sprite
 * renderer nothing is written, yet the run still ends through the base.
 */
#include "toolkit/VelActionOpacitySprite.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void VelActionOpacitySprite::describe(TypeInfo<VelActionOpacitySprite>& t) {
    t.field("opacity", &VelActionOpacitySprite::opacity);
}

void VelActionOpacitySprite::captureStartValue() {
    spriteRenderer = node()->get<SpriteRenderer>();
    if (spriteRenderer) startOpacity = spriteRenderer->color->a;
}

void VelActionOpacitySprite::actionPercentProgress(float percent) {
    if (!spriteRenderer) return;
    // From alpha 1 to opacity 0, percent 0.25 gives 0.75.
    spriteRenderer->setColor({1, 1, 1, startOpacity + (opacity - startOpacity) * percent});
}

void VelActionOpacitySprite::endAction() {
    if (spriteRenderer) spriteRenderer->setColor({1, 1, 1, opacity});
    VelActionBase::endAction();
}

}  // namespace gz
