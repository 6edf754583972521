/*
 * Places its node in world space every frame from the main camera's aspect ratio; without a main
 * camera the node stays put.
 */
#include "toolkit/PositonByPercentScreen.h"

#include "platform/reflect/TypeRegistry.h"
#include "toolkit/PositionByScreen.h"

namespace gz {

void PositonByPercentScreen::describe(TypeInfo<PositonByPercentScreen>& t) {
    t.field("startDiagonal", &PositonByPercentScreen::startDiagonal)
        .field("source", &PositonByPercentScreen::source)
        .field("destination", &PositonByPercentScreen::destination);
}

void PositonByPercentScreen::onFrame() {
    auto v = PositionByScreen::visibleSize(engine());
    if (!v) return;
    // Not clamped: 1.77 on a 2:1 view gives t = 3.54, which extrapolates beyond `source`.
    const float t = startDiagonal * v->width / v->height;
    const float z = transform().position().z;
    transform().setPosition({source.x * t - destination.x * (1 - t), t * source.y - (1 - t) * destination.y, z});
}

}  // namespace gz
