/*
 * Refits the sprite to a share of the current view, so that with `update` on it follows changes of
 * view or sprite.
 */
#include "framing/ScaleImageToWorkspace.h"

#include "framing/FitToView.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz {

void ScaleImageToWorkspace::describe(TypeInfo<ScaleImageToWorkspace>& t) {
    t.field("heightPercentLimit", &ScaleImageToWorkspace::heightPercentLimit)
        .field("update", &ScaleImageToWorkspace::update)
        .method("resize", &ScaleImageToWorkspace::resize);
}

void ScaleImageToWorkspace::onFrame() {
    if (update) resize();
}

void ScaleImageToWorkspace::resize() {
    auto* renderer = node()->get<SpriteRenderer>();
    ViewSize view;
    if (!renderer || !mainViewSize(view)) return;
    // With a 5 by 10 view and a limit of 0.8 the target is 5 by 8; a 10 by 10 sprite overhangs by
    // 5 and 2, so the width decides and the factor is 0.5.
    fitByOverhang(*renderer, {view.width, heightPercentLimit * view.height}, FitTie::PicksHeight);
}

}  // namespace gz
