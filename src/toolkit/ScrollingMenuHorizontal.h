#pragma once
// Spreads the sprite renderers of its subtree evenly along x over a span of `size`.x.

#include <vector>

#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

class ScrollingMenuHorizontal : public Component {
public:
    int32_t splitCount = 2;
    Vec2 size{2, 2};  // only x is used

    static void describe(TypeInfo<ScrollingMenuHorizontal>& t);

    void onFrame() override;

private:
    std::vector<Ref<SpriteRenderer>> children;
};

}  // namespace gz
