/*
 * Scales a sprite to a share of the view by one of two methods. Activation and the frame callback
 * both go through fit, which picks the method by `scaleVersion2`. Both methods first ask
 * shownSprite for a renderer and then measure the view, and leave the scale alone if either is
 * missing.
 */
#include "framing/ScaleProportionallyImageToScreen.h"

#include "framing/FitToView.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz {

void ScaleProportionallyImageToScreen::describe(TypeInfo<ScaleProportionallyImageToScreen>& t) {
    t.field("percentImageSizeLimit", &ScaleProportionallyImageToScreen::percentImageSizeLimit)
        .field("scaleVersion2", &ScaleProportionallyImageToScreen::scaleVersion2)
        .field("isUpdate", &ScaleProportionallyImageToScreen::isUpdate)
        .field("onEnableStart", &ScaleProportionallyImageToScreen::onEnableStart)
        .method("fit", &ScaleProportionallyImageToScreen::fit)
        .method("resize", &ScaleProportionallyImageToScreen::resize)
        .method("resize2", &ScaleProportionallyImageToScreen::resize2);
}

void ScaleProportionallyImageToScreen::onActivate() {
    if (onEnableStart) fit();
}

void ScaleProportionallyImageToScreen::onFrame() {
    if (isUpdate) fit();
}

void ScaleProportionallyImageToScreen::fit() {
    if (scaleVersion2)
        resize2();
    else
        resize();
}

SpriteRenderer* ScaleProportionallyImageToScreen::shownSprite() {
    // The renderer is looked up once and kept, while its sprite is checked on each call, so one
    // assigned later is picked up.
    if (!spriteRenderer) spriteRenderer = node()->get<SpriteRenderer>();
    if (!spriteRenderer || !spriteRenderer->sprite) return nullptr;
    return spriteRenderer.get();
}

void ScaleProportionallyImageToScreen::resize2() {
    SpriteRenderer* renderer = shownSprite();
    ViewSize view;
    if (!renderer || !mainViewSize(view)) return;
    const float p = percentImageSizeLimit;
    // With p = 0.8 and a view 5 wide, the target is 0.64 * 5 = 3.2.
    const float target = p * p * view.width;
    fitByOverhang(*renderer, {target, target}, FitTie::PicksWidth);
}

void ScaleProportionallyImageToScreen::resize() {
    SpriteRenderer* renderer = shownSprite();
    ViewSize view;
    if (!renderer || !mainViewSize(view)) return;
    transform().setLocalScale({1, 1, 1});
    const float p = percentImageSizeLimit;
    const float g = p * p * view.width, e = p * view.height;
    const Vec2 own = renderer->sprite->bounds().size.xy();
    // Comparing squared diagonals avoids a root. With p = 1 and a 5 by 10 view the limit is 125: a
    // 4 by 6 sprite (52) fits the width at 5 / 4, a 6 by 12 one (180) fits the height at 10 / 12.
    const float factor = own.x * own.x + own.y * own.y <= e * e + g * g ? g / own.x : e / own.y;
    // Sets z to 1, unlike resize2, whose fit keeps the node's z scale.
    transform().setLocalScale({factor, factor, 1});
}

}  // namespace gz
