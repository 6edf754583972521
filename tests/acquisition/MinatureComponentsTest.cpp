// The components that shrink (and turn) their node's picture when the node starts.
#include "acquisition/AcquisitionFixture.h"
#include "acquisition/MinatureAndRotate.h"
#include "acquisition/MinatureImage.h"
#include "platform/render/SpriteRenderer.h"

namespace gz::test {

using MinatureComponents = AcquisitionFixture;

TEST_F(MinatureComponents, ComponentsShrinkTheirNodesPictureWhenTheNodeStarts) {
    // The Ref reads empty once its picture is destroyed, which is how the checks below tell a kept
    // input from a released one.
    Ref<Picture> kept = tracer(8, 4);
    auto* plain = makeNode("Plain")->add<SpriteRenderer>();
    plain->setSprite(Sprite::whole(kept));
    plain->node()->add<MinatureImage>();

    Ref<Picture> dropped = tracer(8, 4);
    auto* turned = makeNode("Turned")->add<SpriteRenderer>();
    turned->setSprite(Sprite::whole(dropped));
    // The 8 by 4 picture is halved to 4 by 2, and the quarter turn makes that 2 by 4.
    turned->node()->add<MinatureAndRotate>()->orientation = "90";

    // Both components were only added so far; this frame starts them, and the shrinking happens
    // then.
    step();
    ASSERT_TRUE(plain->sprite && plain->sprite->picture());
    EXPECT_EQ(plain->sprite->picture()->width(), 4);
    EXPECT_EQ(plain->sprite->picture()->height(), 2);
    EXPECT_EQ(plain->sprite->pixelsPerUnit(), 100.0f);
    EXPECT_EQ(plain->sprite->pivot(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(kept) << "MinatureImage keeps its input";

    ASSERT_TRUE(turned->sprite && turned->sprite->picture());
    EXPECT_EQ(turned->sprite->picture()->width(), 2);
    EXPECT_EQ(turned->sprite->picture()->height(), 4);
    EXPECT_FALSE(dropped) << "MinatureAndRotate gives its input's memory back";

    Ref<Picture> once = plain->sprite->picture();
    // Comparing the picture itself, not its size, also catches a replacement of equal size; a
    // second halving would give 2 by 1.
    step(3);
    EXPECT_EQ(plain->sprite->picture(), once) << "one shrink, when the node starts";
}

}  // namespace gz::test
