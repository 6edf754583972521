#pragma once
// A handle that sits at one corner of its item's box: close at the top-left, flip at the
// bottom-left, duplicate at the top-right. Items with a sprite are measured once, when they are
// built, in their local units; a text item's box is read from its collider every frame, so the
// handle follows the text as it grows. What the handle does is the scene's wiring.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/input/BoxCollider.h"

namespace gz {

class CornerHandle : public Component {
public:
    Ref<Node> targetObject;
    Ref<BoxCollider> boxCollider;

    // Measures the item: its sprite's world bounds, or the collider's size without a sprite.
    void setSize();
    // Unit-scale re-attachment of the handle under this node, then local depth -0.001.
    void reparentButton();
    void mouseDown() {}

    void onFrame() override;

    Vec2 measuredSize() const { return size; }

protected:
    virtual Ref<Node>& handle() = 0;
    // Signs of the corner: x right, y up.
    virtual Vec2 corner() const = 0;

private:
    Vec2 size;
};

}  // namespace gz
