#include "cutout/Checkerboard.h"
#include "cutout/CopyCropImageToLab.h"
#include "cutout/CreateTexture.h"
#include "cutout/CutoutFixture.h"
#include "cutout/UsgImageItemDirector.h"
#include "platform/input/BoxCollider.h"
#include "platform/render/SpriteRenderer.h"
#include "workspace/ItemContainer.h"

namespace gz::test {

using Utilities = CutoutFixture;

TEST_F(Utilities, ReloadReplacesThePhotoItemByAFreshCopyOfItsTemplate) {
    Node* layer = makeNode("Layer", {1, 2, 0});
    Node* old = layer->createChild("UsgImageItem");
    Node* templ = makeNode("Template", {0.5f, -0.5f, 3});
    templ->transform.setLocalScale({2, 2, 1});
    templ->add<SpriteRenderer>()->setColor(Color(1, 0, 0, 1));
    auto* container = makeNode("Items")->add<ItemContainer>();
    auto* director = makeNode("Director")->add<UsgImageItemDirector>();
    director->source = templ;
    director->target = old;
    director->itemContainer = container;
    Ref<Node> oldRef(old);

    director->reload();
    EXPECT_FALSE(oldRef) << "the old item is destroyed";
    ASSERT_TRUE(director->target);
    Node* fresh = director->target.get();
    EXPECT_NE(fresh, templ);
    EXPECT_EQ(fresh->name, "UsgImageItem");
    EXPECT_EQ(fresh->parent(), layer);
    EXPECT_EQ(fresh->transform.position(), (Vec3{0.5f, -0.5f, 3})) << "where the template is in the world";
    EXPECT_EQ(fresh->transform.lossyScale(), (Vec3{2, 2, 1}));
    ASSERT_TRUE(fresh->get<SpriteRenderer>());
    EXPECT_EQ(fresh->get<SpriteRenderer>()->color, Color(1, 0, 0, 1));
    EXPECT_EQ(container->usgImageItem, fresh);

    director->reload();
    EXPECT_NE(director->target, fresh) << "each reload makes a new copy";
    EXPECT_EQ(director->target->parent(), layer);
}

TEST_F(Utilities, MakeCopyGivesTheDestinationTheSpriteAndAFittedCollider) {
    auto* from = makeNode("From")->add<SpriteRenderer>();
    from->setSprite(Sprite::whole(tracer(300, 100)));
    Node* to = makeNode("To");
    auto* dest = to->add<SpriteRenderer>();
    to->add<BoxCollider>()->size = {9, 9};
    auto* copier = makeNode("Copier")->add<CopyCropImageToLab>();
    copier->source = from;
    copier->destination = dest;
    copier->makeCopy();
    ASSERT_TRUE(dest->sprite);
    EXPECT_EQ(dest->sprite->picture(), from->sprite->picture());
    auto* box = to->get<BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size, (Vec2{3, 1}));
}

TEST_F(Utilities, CreateTextureMakesASolidSpriteOfWholePixels) {
    Node* n = makeNode("Solid");
    auto* r = n->add<SpriteRenderer>();
    auto* maker = n->add<CreateTexture>();
    maker->size = {40.9f, 20.2f};
    maker->color = Color(0, 0.5f, 1, 1);
    step();
    ASSERT_TRUE(r->sprite);
    const Picture& p = *r->sprite->picture();
    EXPECT_EQ(p.width(), 40);
    EXPECT_EQ(p.height(), 20);
    EXPECT_TRUE(p.mipmaps());
    EXPECT_EQ(p.getPixel32(39, 19), (Color32{0, 128, 255, 255}));
}

TEST_F(Utilities, TheCheckerboardCoversItsTargetWithSquareCells) {
    addCamera();
    Node* target = makeNode("Picture", {1, -1, 0});
    target->transform.setLocalScale({0.5f, 0.5f, 1});
    auto* shown = target->add<SpriteRenderer>();
    Node* n = makeNode("Checker", {0, 0, 0.5f});
    auto* own = n->add<SpriteRenderer>();
    own->setSprite(Sprite::whole(tracer(512, 512)));
    n->add<Checkerboard>()->target = shown;
    step();
    EXPECT_EQ(own->color->a, 0) << "hidden while the target shows nothing";

    shown->setSprite(Sprite::whole(tracer(400, 200)));
    step();
    const Bounds b = own->bounds();
    EXPECT_NEAR(b.size.x, 2.0f, 1e-4f);
    EXPECT_NEAR(b.size.y, 1.0f, 1e-4f);
    EXPECT_NEAR(b.center.x, 1.0f, 1e-4f);
    EXPECT_NEAR(b.center.y, -1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(n->transform.position().z, 0.5f) << "stays behind";
    EXPECT_EQ(own->sprite->rect(), (Rect{0, 0, 512, 256})) << "the part of the checker with the target's shape";
    EXPECT_FLOAT_EQ(n->transform.localScale().x, n->transform.localScale().y);
}

}  // namespace gz::test
