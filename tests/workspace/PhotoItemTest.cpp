// The free photo item: its scale step divided by the current scale with a floor of 0.2, its turn,
// its fade that never compounds, and its outline in the item's own frame.

#include "platform/render/SpriteRenderer.h"
#include "support/EngineFixture.h"
#include "workspace/PhotoItem.h"

namespace gz::test {
namespace {

class FreePhoto : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        addCamera(5);
        Ref<Picture> p = Picture::create(200, 100);
        std::vector<Color32> px(200 * 100, Color32{200, 100, 50, 200});
        p->setPixels32(px);
        p->apply();
        photoNode = makeNode("Photo");
        photoNode->add<SpriteRenderer>()->setSprite(Sprite::whole(p));
        for (const char* name : {"Rotate", "Scale"})
            photoNode->createChild(name)->add<BoxCollider>()->size = {0.4f, 0.4f};
        photo = photoNode->add<PhotoItem>();
        photo->rotateButton = photoNode->findChild("Rotate");
        photo->scaleButton = photoNode->findChild("Scale");
        step();
    }
    // Holds the pointer at `from`, starts a drag of one kind, then moves to `to` for one frame.
    void scaleDrag(const Vec2& from, const Vec2& to) {
        shell->moveTo(shell->worldToScreen(from));
        step();
        photo->scaleButtonMouseDown();
        shell->moveTo(shell->worldToScreen(to));
        step();
        photo->scaleButtonMouseUp();
    }
    Picture& picture() { return *photoNode->get<SpriteRenderer>()->sprite->picture(); }

    Node* photoNode = nullptr;
    PhotoItem* photo = nullptr;
};

TEST_F(FreePhoto, TheScaleStepShrinksLessTheLargerThePhotoAndNeverBelowAFifth) {
    struct Case {
        float startScale;
        float towardCentre;  // world units the finger moves toward the centre in one frame
        float expected;
    };
    const std::vector<Case> cases = {
        {1, 0.1f, 0.9f},     {2, 0.1f, 1.95f},   {1, -0.5f, 1.5f},  // growing is not limited
        {0.5f, 0.05f, 0.4f}, {0.3f, 0.1f, 0.3f},                    // would go below 0.2: the whole step is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startScale);
        photoNode->transform.setLocalScale({c.startScale, c.startScale, 1});
        scaleDrag({3, 0}, {3 - c.towardCentre, 0});
        EXPECT_NEAR(photoNode->transform.localScale().x, c.expected, 2e-3f);
        EXPECT_NEAR(photoNode->transform.localScale().y, c.expected, 2e-3f);
    }
}

TEST_F(FreePhoto, ADroppedStepIsForgottenAndTheNextOneCountsFromTheNewFingerPosition) {
    photoNode->transform.setLocalScale({0.3f, 0.3f, 1});
    shell->moveTo(shell->worldToScreen({3, 0}));
    step();
    photo->scaleButtonMouseDown();
    shell->moveTo(shell->worldToScreen({2.9f, 0}));  // dropped
    step();
    shell->moveTo(shell->worldToScreen({2.95f, 0}));  // 0.05 away from the last finger position
    step();
    EXPECT_NEAR(photoNode->transform.localScale().x, 0.3f + 0.05f / 0.3f, 2e-3f);
}

TEST_F(FreePhoto, TheRotateButtonTurnsThePhotoWithTheFinger) {
    shell->moveTo(shell->worldToScreen({2, 0}));
    step();
    photo->rotateButtonMouseDown();
    shell->moveTo(shell->worldToScreen({0, 2}));
    step();
    EXPECT_NEAR(photoNode->transform.rotation().angleZ(), 90, 0.5f);
    photo->rotateButtonMouseUp();
    shell->moveTo(shell->worldToScreen({-2, 0}));
    step();
    EXPECT_NEAR(photo->getTotalRotation(), 90, 0.5f);
}

TEST_F(FreePhoto, FadingTwiceLeavesHalfTheOriginalAlpha) {
    photo->captureBasePixels();
    photo->setOpacity(0.5f);
    photo->setOpacity(0.5f);
    EXPECT_EQ(picture().getPixel32(10, 10).a, 100);
    photo->setOpacity(1);
    EXPECT_EQ(picture().getPixel32(10, 10).a, 200);
    EXPECT_EQ(picture().getPixel32(10, 10).r, 200);
}

TEST_F(FreePhoto, WithoutBasePixelsTheFadeIsRefusedRatherThanGuessed) {
    photo->setOpacity(0.5f);
    EXPECT_EQ(picture().getPixel32(10, 10).a, 200);
    EXPECT_TRUE(Log::contains("basePixels do not match"));
}

TEST_F(FreePhoto, TheOutlineKeepsTheUnscaledSizeInThePhotosFrame) {
    photoNode->transform.setLocalScale({2, 2, 1});
    photoNode->transform.setLocalAngleZ(30);
    step();
    const auto& o = photo->getOutline();
    const Vec3 expected[5] = {
        {-1, 0.5f, -0.3f}, {1, 0.5f, -0.3f}, {1, -0.5f, -0.3f}, {-1, -0.5f, -0.3f}, {-1, 0.5f, -0.3f}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(o[i], expected[i]) << i;
}

TEST_F(FreePhoto, TheButtonsTouchTheCornersFromOutsideAtEveryScale) {
    // The picture is 2 x 1 at scale 1 and the buttons 0.4 a side on screen: on screen, each button's
    // centre is half a button beyond the scaled corner, whatever the scale.
    struct Case {
        Vec2 scale;
    };
    for (const Case& c : {Case{{0.5f, 0.5f}}, Case{{1, 1}}, Case{{2, 2}}, Case{{3, 1.5f}}}) {
        SCOPED_TRACE(testing::Message() << c.scale.x << " x " << c.scale.y);
        photoNode->transform.setLocalScale({c.scale.x, c.scale.y, 1});
        step();
        const Vec3 centre = photoNode->transform.position();
        const float right = c.scale.x * 1 + 0.2f, up = c.scale.y * 0.5f + 0.2f;
        const Vec3 r = photo->rotateButton->transform.position() - centre;
        const Vec3 s = photo->scaleButton->transform.position() - centre;
        EXPECT_NEAR(r.x, right, 1e-4f);
        EXPECT_NEAR(r.y, up, 1e-4f);
        EXPECT_NEAR(s.x, right, 1e-4f);
        EXPECT_NEAR(s.y, -up, 1e-4f);
        for (Node* b : {photo->rotateButton.get(), photo->scaleButton.get()}) {
            EXPECT_NEAR(b->transform.lossyScale().x, 1, 1e-4f) << b->name;
            EXPECT_NEAR(b->transform.lossyScale().y, 1, 1e-4f) << b->name;
        }
    }
}

}  // namespace
}  // namespace gz::test
