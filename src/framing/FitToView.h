#pragma once
// The fit shared by the fit-to-view scalers: a sprite is scaled uniformly so that its width or its
// height (whichever overhangs its target more) meets its target. The scale is set absolutely from
// the sprite's own size, so a parent's scale is not compensated.

#include "platform/render/SpriteRenderer.h"

namespace gz {

// Visible height V and width U of the main camera, in world units; none without a camera.
struct ViewSize {
    float width = 0;
    float height = 0;
};
bool mainViewSize(ViewSize& out);

enum class FitTie { PicksWidth, PicksHeight };

// Fits `renderer`'s node to `target` (width, height) by overhang; false when there is no sprite.
// A picked side that already equals its target exactly is left alone.
bool fitByOverhang(SpriteRenderer& renderer, const Vec2& target, FitTie tie);

}  // namespace gz
