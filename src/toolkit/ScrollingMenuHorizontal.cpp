#include "toolkit/ScrollingMenuHorizontal.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void ScrollingMenuHorizontal::describe(TypeInfo<ScrollingMenuHorizontal>& t) {
    t.field("splitCount", &ScrollingMenuHorizontal::splitCount).field("size", &ScrollingMenuHorizontal::size);
}

void ScrollingMenuHorizontal::onFrame() {
    // Listed afresh every frame: renderers come and go with the subtree.
    children.clear();
    for (SpriteRenderer* r : node()->getAllInChildren<SpriteRenderer>(true)) children.emplace_back(r);
    if (splitCount == 0) return;
    float slot = size.x / static_cast<float>(splitCount);
    for (size_t i = 0; i < children.size(); ++i) {
        Transform& t = children[i]->transform();
        Vec3 p = t.localPosition();
        // The first renderer sits one slot right of the left end, the splitCount-th on the right end.
        p.x = slot * static_cast<float>(i + 1) - size.x * 0.5f;
        t.setLocalPosition(p);
    }
}

}  // namespace gz
