/*
 * Turns pointer hooks into scale feedback and a click. `grab` records that a press began while
 * enabled and `enter` that the pointer is over the node; a release needs both to fire the event.
 * Each frame obtains the renderer first, because the collider refit and the enabled look both read
 * it.
 */
#include "toolkit/VelButton.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/TextLabel.h"

namespace gz {

void VelButton::describe(TypeInfo<VelButton>& t) {
    t.field("isEnabled", &VelButton::isEnabled)
        .field("colliderByUser", &VelButton::colliderByUser)
        .field("selectedScale", &VelButton::selectedScale)
        .field("disableOpacity", &VelButton::disableOpacity)
        .field("activateDelegate", &VelButton::activateDelegate)
        .method("setIsEnable", &VelButton::setIsEnable);
}

void VelButton::onStart() {
    // The resting scale is read here only, so a scale set later by other code is overwritten at
    // the next press or release.
    const Vec3& s = transform().localScale();
    baseScale = {s.x, s.y};
}

void VelButton::onPressBegin() {
    if (!isEnabled) return;
    grab = true;
    applyPressedScale();
}

void VelButton::onPointerEnter() {
    enter = true;
    if (grab) applyPressedScale();
}

void VelButton::onPointerExit() {
    enter = false;
    if (grab) applyBaseScale();
}

void VelButton::onPressEnd() {
    applyBaseScale();
    if (grab && enter) activateDelegate.invoke();
    grab = false;
}

void VelButton::onFrame() {
    if (!spriteRenderer) spriteRenderer = node()->getOrAdd<SpriteRenderer>();
    if (!colliderByUser && !boxCollider) boxCollider = node()->getOrAdd<BoxCollider>();
    refitColliderOnSpriteChange();
    refreshEnableLook();
}

void VelButton::applyPressedScale() {
    // Base 2 with selectedScale 1.1 gives 2.2. It multiplies the stored base, not the current
    // scale, so repeated calls don't compound.
    transform().setLocalScale({baseScale.x * selectedScale.x, baseScale.y * selectedScale.y, 1});
}

void VelButton::applyBaseScale() { transform().setLocalScale({baseScale.x, baseScale.y, 1}); }

void VelButton::refitColliderOnSpriteChange() {
    if (spriteRenderer->sprite == previousSprite) return;
    // Recorded even when the scene manages the collider, so each sprite change is handled once.
    previousSprite = spriteRenderer->sprite;
    if (colliderByUser) return;
    // A fresh collider fits itself to the sprite the node shows now.
    if (boxCollider) boxCollider->destroy();
    boxCollider = node()->add<BoxCollider>();
}

void VelButton::refreshEnableLook() {
    // Decided on the own renderer alone, so nothing is written while the state is steady.
    const float alpha = spriteRenderer->color->a;
    // An own alpha of exactly 1 counts as the enabled look: disabling at 1 writes disableOpacity,
    // enabling at 0.5 writes 1.
    float target;
    if (!isEnabled && alpha == 1.0f)
        target = disableOpacity;
    else if (isEnabled && alpha != 1.0f)
        target = 1.0f;
    else
        return;
    spriteRenderer->setColor({1, 1, 1, target});
    for (SpriteRenderer* r : node()->getAllInChildren<SpriteRenderer>(true)) r->setColor({1, 1, 1, target});
    for (TextLabel* label : node()->getAllInChildren<TextLabel>(true)) label->setColor(label->color.withAlpha(target));
}

}  // namespace gz
