#include "acquisition/FakeGallery.h"

#include "platform/input/BoxCollider.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Sprite.h"

namespace gz {

void FakeGallery::describe(TypeInfo<FakeGallery>& t) {
    t.field("source", &FakeGallery::source)
        .field("destination", &FakeGallery::destination)
        .method("setSpriteformFakeGallery", &FakeGallery::setSpriteformFakeGallery);
}

void FakeGallery::setSpriteformFakeGallery() {
    if (!destination) return;
    // A sprite of its own: whatever later becomes of the shown one leaves the fixed source intact.
    destination->setSprite(
        source ? Sprite::create(source->picture(), source->rect(), source->pivot(), source->pixelsPerUnit()) : nullptr);
    Node* target = destination->node();
    // A fresh collider fits itself to the sprite the node now shows.
    if (auto* old = target->get<BoxCollider>()) old->destroy();
    target->add<BoxCollider>();
}

}  // namespace gz
