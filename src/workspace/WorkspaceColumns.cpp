/*
 * Switches the scene between one phone-wide column and two, as the window's width allows. Each
 * frame tests the room and lays out on a change; going back applies the same shifts with the
 * opposite sign, so they cancel out.
 */
#include "workspace/WorkspaceColumns.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"

namespace gz {

void WorkspaceColumns::describe(TypeInfo<WorkspaceColumns>& t) {
    t.field("sideNodes", &WorkspaceColumns::sideNodes)
        .field("spanNodes", &WorkspaceColumns::spanNodes)
        .field("oneColumnNodes", &WorkspaceColumns::oneColumnNodes)
        .field("sideLift", &WorkspaceColumns::sideLift);
}

void WorkspaceColumns::onStart() { onFrame(); }

void WorkspaceColumns::onFrame() {
    const bool two = roomForTwo();
    if (two != twoColumns_) layOut(two);
}

bool WorkspaceColumns::roomForTwo() const {
    const Engine& e = engine();
    // The bound is inclusive: a window exactly two columns wide gets both.
    return static_cast<float>(e.windowWidth()) >= 2 * kPhoneViewAspect * static_cast<float>(e.screenHeight());
}

void WorkspaceColumns::layOut(bool two) {
    Camera* camera = Camera::main();
    // twoColumns_ stays unchanged here, so the next frame tries again.
    if (!camera) return;
    engine().setSceneViewAspect(two ? 2 * kPhoneViewAspect : 0);
    // One column's width, as the phone layout was made for.
    const float column = two ? camera->viewHeight() * kPhoneViewAspect : columnWidth_;
    const float sign = two ? 1.0f : -1.0f;
    const Vec3 at = camera->transform().position();
    // Half a column keeps the left edge in place: a view 4 wide around 0 spans -2 to 2, and 8 wide
    // around 2 spans -2 to 6.
    camera->transform().setPosition({at.x + sign * column / 2, at.y, at.z});
    for (const Ref<Node>& n : sideNodes) {
        if (!n) continue;
        const Vec3 p = n->transform.localPosition();
        n->transform.setLocalPosition({p.x + sign * column, p.y + sign * sideLift, p.z});
    }
    for (const Ref<Node>& n : spanNodes) {
        if (!n) continue;
        const Vec3 p = n->transform.localPosition(), s = n->transform.localScale();
        n->transform.setLocalPosition({p.x + sign * column / 2, p.y, p.z});
        n->transform.setLocalScale({two ? s.x * 2 : s.x / 2, s.y, s.z});
    }
    for (const Ref<Node>& n : oneColumnNodes)
        if (n) n->setActive(!two);
    columnWidth_ = column;
    twoColumns_ = two;
}

}  // namespace gz
