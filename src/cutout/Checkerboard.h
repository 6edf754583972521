#pragma once
// A checkerboard laid exactly behind another sprite, so that what is erased from that sprite shows
// as squares rather than as the background. The node's own sprite is the checker picture; each
// frame it takes the part of it with the target's aspect and covers the target's bounds, keeping
// its own depth, so the squares stay square whatever the picture's shape.

#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

class Checkerboard : public Component {
public:
    Ref<SpriteRenderer> target;

    static void describe(TypeInfo<Checkerboard>& t);

    void onStart() override;
    void onFrame() override;

private:
    Ref<SpriteRenderer> spriteRenderer;
    Ref<Picture> checker;
    Rect shownRect;
};

}  // namespace gz
