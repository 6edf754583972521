/*
 * Checks that a SpriteRenderer takes on the picture stored in the Manager, which the component
 * reaches through a SharedManager. An empty slot must leave the sprite alone, a new picture is
 * wrapped in a centred sprite at 100 pixels per unit, and an unchanged one keeps the same sprite
 * object.
 */
#include "FramingFixture.h"
#include "framing/SetAdjustTextureToRenderer.h"
#include "platform/io/Assets.h"
#include "store/Manager.h"
#include "store/SharedManager.h"

namespace gz::test {

using SetAdjustTextureToRendererTest = FramingFixture;

TEST_F(SetAdjustTextureToRendererTest, ShowsTheFramedPictureOnceItIsStoredAndKeepsTheSpriteOtherwise) {
    auto& store = *static_cast<Manager*>(AppObjects::find("Manager"));
    auto* facade = makeNode("Store")->add<SharedManager>();
    facade->manager = &store;
    Node* n = makeNode("Framed");
    auto* renderer = n->add<SpriteRenderer>();
    Ref<Sprite> placeholder = Sprite::whole(Picture::create(2, 2));
    renderer->setSprite(placeholder);
    n->add<SetAdjustTextureToRenderer>()->sharedManager = facade;
    step(2);
    EXPECT_EQ(renderer->sprite, placeholder) << "an empty slot leaves the sprite";

    Ref<Picture> framed = Picture::create(30, 20);
    store.setCroppedAdjustTexture(framed);
    step();
    ASSERT_EQ(renderer->sprite->picture(), framed);
    EXPECT_EQ(renderer->sprite->pixelsPerUnit(), 100);
    EXPECT_EQ(renderer->sprite->pivot(), (Vec2{0.5f, 0.5f}));
    const Ref<Sprite> made = renderer->sprite;
    step(2);
    EXPECT_EQ(renderer->sprite, made) << "the same picture is not wrapped again";

    // Activation runs the check at once, before any frame.
    Ref<Picture> next = Picture::create(10, 10);
    n->setActive(false);
    // The picture is swapped while the node is inactive and no step() follows, so only the
    // activation itself can bring it to the renderer.
    store.setCroppedAdjustTexture(next);
    n->setActive(true);
    EXPECT_EQ(renderer->sprite->picture(), next);
}

}  // namespace gz::test
