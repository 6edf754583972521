#pragma once
// Pointer hooks to box colliders and the 2D point query.
//
// The press goes to the frontmost collider under the pointer, which first gets onPointerEnter if the
// pointer was not over it yet (as when a touch begins there); drag steps (every frame while held,
// from the frame after the press) and the press end go to the collider where the press began; enter
// and exit follow the pointer. Hooks go to every enabled component of the collider's node, ordered by
// Component::pointerHookOrder() (stable).
//
// Frontmost = the smallest world z among the active colliders containing the point; among equal z
// the one later in tree order wins, as it is also drawn later (on top).
//
// A finger needs a target of about 44 points (CSS pixels) whatever is drawn: a collider narrower or
// lower than that also takes presses within that size around its centre, where no collider in front
// of it takes them; of several such, the one whose own box is nearest the point wins.

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/input/BoxCollider.h"
#include "platform/input/Input.h"

namespace gz {

class Engine;
class BoxCollider;
class Node;

class PointerDispatch {
public:
    explicit PointerDispatch(Engine& engine) : engine_(engine) {}

    static constexpr float kMinTargetPoints = 44;

    BoxCollider* query(const Vec2& world) const;
    // All colliders containing the point, frontmost first.
    std::vector<BoxCollider*> queryAll(const Vec2& world) const;
    void dispatch(const InputState& input);
    BoxCollider* pressed() const { return press_.get(); }
    BoxCollider* hovered() const { return hover_.get(); }
    void reset();

private:
    enum class Hook { Enter, Exit, Begin, Drag, End };
    void send(BoxCollider* target, Hook hook);
    Engine& engine_;
    Ref<BoxCollider> hover_;
    Ref<BoxCollider> press_;
};

}  // namespace gz
