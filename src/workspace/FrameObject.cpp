/*
 * Draws the outline with the helpers of FrameForSticker, but reads the box from the collider on
 * each update instead of storing it. Nothing is drawn until init() has made the line.
 */
#include "workspace/FrameObject.h"

#include "platform/reflect/TypeRegistry.h"
#include "workspace/FrameForSticker.h"

namespace gz {

void FrameObject::describe(TypeInfo<FrameObject>& t) {
    t.field("target", &FrameObject::target)
        .field("boxCollider", &FrameObject::boxCollider)
        .field("zOrder", &FrameObject::zOrder)
        .method("init", &FrameObject::init);
}

void FrameObject::init() {
    if (!line) line = addOutlineLine(*node());
    onFrame();
}

void FrameObject::onFrame() {
    if (!target || !line) return;
    vertex = outlinePoints(boxCollider ? boxCollider->size : Vec2{}, zOrder);
    line->setPositions({vertex.begin(), vertex.end()});
}

}  // namespace gz
