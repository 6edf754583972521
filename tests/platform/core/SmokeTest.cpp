/*
 * Takes one small scene through the whole engine: it loads, is logged, draws its box in opaque red
 * at pixel (270, 480) of the grabbed frame, and the point query at (0.5, 0.5) returns that same
 * box.
 */
#include "support/EngineFixture.h"

#include "platform/input/PointerDispatch.h"
#include "platform/render/SpriteRenderer.h"

namespace gz::test {

using Smoke = EngineFixture;

TEST_F(Smoke, LoadsRendersAndQueries) {
    loadScene("engine/smoke");
    ASSERT_EQ(scene().name, "engine/smoke");
    Node* box = scene().find("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(Log::contains("scene loaded: engine/smoke"));
    auto* sr = box->get<SpriteRenderer>();
    ASSERT_TRUE(sr && sr->sprite);
    Ref<Picture> frame = shell->grabFrame();
    ASSERT_TRUE(frame);
    Color32 centre = frame->getPixel32(270, 480);
    EXPECT_EQ(centre, Color32(255, 0, 0, 255));
    EXPECT_EQ(engine->pointer().query({0.5f, 0.5f})->node(), box);
}

}  // namespace gz::test
