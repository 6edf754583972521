/*
 * Measures the visible area in world units and scales a sprite by one factor for x and y. A scaler
 * that follows the view calls mainViewSize first and builds its target from the result. Both
 * functions return false and change nothing when the camera or the sprite is missing.
 */
#include "framing/FitToView.h"

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"

namespace gz {

bool mainViewSize(ViewSize& out) {
    Camera* camera = Camera::main();
    if (!camera) return false;
    // orthographicSize is half the visible height: 5 on a 1000 by 2000 pixel view gives 10 high
    // and 5 wide.
    out.height = 2 * camera->orthographicSize;
    out.width = out.height / static_cast<float>(camera->pixelHeight()) * static_cast<float>(camera->pixelWidth());
    // A scene that widened the view into columns (the workspace beside its tools) keeps its content
    // in a phone-shaped one.
    if (camera->engine().sceneViewAspect() > 0) out.width = std::min(out.width, out.height * kPhoneViewAspect);
    return true;
}

bool fitByOverhang(SpriteRenderer& renderer, const Vec2& target, FitTie tie) {
    if (!renderer.sprite) return false;
    const Vec2 world = renderer.bounds().size.xy();
    const Vec2 own = renderer.sprite->bounds().size.xy();
    const float overW = world.x - target.x, overH = world.y - target.y;
    // Overhang is a difference in world units, not a ratio, and may be negative; `tie` settles
    // equal ones.
    const bool width = tie == FitTie::PicksWidth ? overW >= overH : overW > overH;
    const float current = width ? world.x : world.y;
    const float goal = width ? target.x : target.y;
    if (current == goal) return true;
    // Dividing by the sprite's own size keeps repeated calls from compounding: 4 by 2 at scale 1
    // with target 3 by 3 picks the width, and 3 / 4 gives 3 by 1.5.
    const float factor = goal / (width ? own.x : own.y);
    Transform& t = renderer.transform();
    t.setLocalScale({factor, factor, t.localScale().z});
    return true;
}

}  // namespace gz
