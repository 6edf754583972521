/*
 * Hands a colour to the main camera on activation, and from the frame hook whenever it differs
 * from the last one sent there.
 */
#include "toolkit/VelCameraBackgroundColor.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"

namespace gz {

void VelCameraBackgroundColor::describe(TypeInfo<VelCameraBackgroundColor>& t) {
    t.field("color", &VelCameraBackgroundColor::color).field("setOnEnable", &VelCameraBackgroundColor::setOnEnable);
}

void VelCameraBackgroundColor::onActivate() {
    if (!setOnEnable) return;
    // previousColor is left alone, so a colour that still differs from it is sent again by
    // onFrame.
    if (Camera* camera = Camera::main()) camera->setBackground(color);
}

void VelCameraBackgroundColor::onFrame() {
    if (color == previousColor) return;
    Camera* camera = Camera::main();
    // Kept as a change until a camera exists to take it.
    if (!camera) return;
    previousColor = color;
    camera->setBackground(color);
}

}  // namespace gz
