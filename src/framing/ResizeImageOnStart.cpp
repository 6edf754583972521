/*
 * Scales the sprite a single time against a square target; a sprite assigned after the start is
 * not fitted.
 */
#include "framing/ResizeImageOnStart.h"

#include "framing/FitToView.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz {

void ResizeImageOnStart::describe(TypeInfo<ResizeImageOnStart>& t) { t.field("size", &ResizeImageOnStart::size); }

void ResizeImageOnStart::onStart() {
    auto* renderer = node()->get<SpriteRenderer>();
    if (!renderer) return;
    // With size 2, a 4 by 2 sprite at scale 1 gets the factor 2 / 4 and ends 2 by 1.
    fitByOverhang(*renderer, {size, size}, FitTie::PicksWidth);
}

}  // namespace gz
