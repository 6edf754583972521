/*
 * Checks how pictures and sprites pass from one component to another: from a menu entry into the
 * store, from the store to a renderer, and from a fixed source to a target that gets a new
 * collider. Ownership runs through it all. The store destroys a capture when it is replaced, and a
 * handed-over sprite may be destroyed by its receiver, so the giving side must pass on a copy
 * where it wants to keep its own.
 */
#include "acquisition/AcquisitionFixture.h"
#include "acquisition/FakeGallery.h"
#include "acquisition/SetCapturedTextureToRenderer.h"
#include "acquisition/SetPlaceTexture.h"
#include "platform/input/BoxCollider.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/VelMenuItem.h"

namespace gz::test {

using Placement = AcquisitionFixture;

TEST_F(Placement, AChosenSampleBecomesTheCaptureAsACopyTheEntryKeeps) {
    SharedManager* facade = makeFacade();
    auto* chooser = facade->node()->add<SetPlaceTexture>();
    chooser->sharedManager = facade;
    auto makeEntry = [&](const char* name, int w, int h) {
        Node* n = makeNode(name);
        n->add<SpriteRenderer>()->setSprite(Sprite::whole(tracer(w, h)));
        return n->add<VelMenuItem>();
    };
    VelMenuItem* face = makeEntry("Face", 6, 4);
    VelMenuItem* cat = makeEntry("Cat", 5, 3);
    step();
    // Held from before the first choice, so the test can tell later whether the entries' own
    // pictures are still alive.
    Ref<Picture> facePicture = face->sprite()->picture();
    Ref<Picture> catPicture = cat->sprite()->picture();

    // The pointers must differ while the pixels agree. Had the entry's picture itself been stored,
    // the next choice would destroy it and leave the menu entry without one.
    chooser->SetPlaceTextureToManager(face);
    Ref<Picture> first = store().getCameraCaptureTexture();
    ASSERT_TRUE(first);
    EXPECT_NE(first.get(), facePicture.get()) << "the store owns what it will destroy";
    EXPECT_EQ(first->getPixels32(), facePicture->getPixels32());

    chooser->SetPlaceTextureToManager(cat);
    Ref<Picture> second = store().getCameraCaptureTexture();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->width(), 5);
    EXPECT_EQ(second->getPixels32(), catPicture->getPixels32());
    EXPECT_FALSE(first) << "the replaced capture is destroyed";
    EXPECT_TRUE(facePicture) << "the menu entry still shows its own picture";

    // Null is accepted and changes nothing; in particular it does not empty the slot.
    chooser->SetPlaceTextureToManager(nullptr);
    EXPECT_EQ(store().getCameraCaptureTexture(), second.get());
}

TEST_F(Placement, TheCaptureIsShownOnlyWhenThereIsOne) {
    Node* photo = makeNode("Photo");
    auto* renderer = photo->add<SpriteRenderer>();
    Ref<Sprite> placeholder = Sprite::whole(tracer(2, 2));
    renderer->setSprite(placeholder);
    auto* display = photo->add<SetCapturedTextureToRenderer>();
    display->sharedManager = makeFacade();

    display->setImageToRenderer();
    EXPECT_EQ(renderer->sprite, placeholder.get()) << "an empty slot leaves the sprite";

    // At 100 pixels per unit the 300x200 capture becomes a sprite 3 by 2 units in size, centred on
    // its node by the pivot of 0.5.
    Ref<Picture> capture = tracer(300, 200);
    store().setCameraCaptureTexture(capture);
    display->setImageToRenderer();
    ASSERT_TRUE(renderer->sprite);
    EXPECT_EQ(renderer->sprite->picture(), capture.get());
    EXPECT_EQ(renderer->sprite->rect(), Rect(0, 0, 300, 200));
    EXPECT_EQ(renderer->sprite->pivot(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(renderer->sprite->pixelsPerUnit(), 100.0f);
}

TEST_F(Placement, TheFixedPictureGetsAColliderFittedToIt) {
    Node* target = makeNode("Target");
    auto* renderer = target->add<SpriteRenderer>();
    renderer->setSprite(Sprite::whole(tracer(50, 50)));
    BoxCollider* old = target->add<BoxCollider>();
    // The new collider takes its size from the sprite: 50 pixels at 100 per unit make 0.5.
    ASSERT_EQ(old->size, Vec2(0.5f, 0.5f));

    auto* fake = makeNode("Fake")->add<FakeGallery>();
    fake->source = Sprite::whole(tracer(300, 100));
    fake->destination = renderer;
    fake->setSpriteformFakeGallery();

    ASSERT_TRUE(renderer->sprite);
    EXPECT_NE(renderer->sprite, fake->source) << "a copy is handed over";
    EXPECT_EQ(renderer->sprite->picture(), fake->source->picture());
    EXPECT_EQ(renderer->sprite->rect(), fake->source->rect());
    // Adding a collider without removing the old one would leave two, the first still 0.5 units
    // wide under a picture that is 3 by 1.
    auto colliders = target->getAll<BoxCollider>();
    ASSERT_EQ(colliders.size(), 1u) << "the old collider is gone";
    EXPECT_NE(colliders[0], old);
    EXPECT_EQ(colliders[0]->size, Vec2(3, 1));
    // Destroys the copy on purpose to show that the source sprite does not depend on it.
    renderer->sprite->destroy();
    EXPECT_TRUE(fake->source) << "the source survives what is done to the copy";
}

}  // namespace gz::test
