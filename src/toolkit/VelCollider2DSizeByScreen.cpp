/*
 * Matches a box collider's width to the camera's view each frame, retrying the lookup while no
 * collider is held.
 */
#include "toolkit/VelCollider2DSizeByScreen.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"

namespace gz {

void VelCollider2DSizeByScreen::describe(TypeInfo<VelCollider2DSizeByScreen>& t) {
    t.field("screenWidth", &VelCollider2DSizeByScreen::screenWidth);
}

void VelCollider2DSizeByScreen::onFrame() {
    if (!boxCollider) boxCollider = node()->get<BoxCollider>();
    if (!boxCollider) return;
    Camera* camera = Camera::main();
    if (!screenWidth || !camera) return;
    // View height 10 at aspect 0.5 gives width 5; the box keeps its own height.
    const float w = camera->viewHeight() * camera->aspect();
    if (boxCollider->size.x != w) boxCollider->size = {w, boxCollider->size.y};
}

}  // namespace gz
