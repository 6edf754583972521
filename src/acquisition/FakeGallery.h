#pragma once
// Puts a fixed sprite on another node and refits that node's collider to it.

#include "platform/core/Component.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

class FakeGallery : public Component {
public:
    Ref<Sprite> source;
    Ref<SpriteRenderer> destination;

    static void describe(TypeInfo<FakeGallery>& t);

    void setSpriteformFakeGallery();
};

}  // namespace gz
