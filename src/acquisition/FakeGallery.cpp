#include "acquisition/FakeGallery.h"

#include "platform/input/BoxCollider.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz {

void FakeGallery::describe(TypeInfo<FakeGallery>& t) {
    t.field("source", &FakeGallery::source)
        .field("destination", &FakeGallery::destination)
        .method("setSpriteformFakeGallery", &FakeGallery::setSpriteformFakeGallery);
}

void FakeGallery::setSpriteformFakeGallery() {
    if (!destination) return;
    destination->setSprite(source);
    Node* target = destination->node();
    // A fresh collider fits itself to the sprite the node now shows.
    if (auto* old = target->get<BoxCollider>()) old->destroy();
    target->add<BoxCollider>();
}

}  // namespace gz
