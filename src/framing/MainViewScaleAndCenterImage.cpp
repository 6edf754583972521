/*
 * Passes the visible width as both target sides, so comparing overhangs comes down to comparing
 * the sprite's sides; without a renderer or camera the scale stays.
 */
#include "framing/MainViewScaleAndCenterImage.h"

#include "framing/FitToView.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz {

void MainViewScaleAndCenterImage::describe(TypeInfo<MainViewScaleAndCenterImage>&) {}

void MainViewScaleAndCenterImage::onFrame() {
    auto* renderer = node()->get<SpriteRenderer>();
    ViewSize view;
    if (!renderer || !mainViewSize(view)) return;
    fitByOverhang(*renderer, {view.width, view.width}, FitTie::PicksWidth);
}

}  // namespace gz
