// Strokes of the eraser and the mask brush as undo steps: what the picture shows after undo and
// redo, how much a step keeps, and how far back the history reaches.
#include "cutout/CutoutFixture.h"
#include "cutout/ImageCrop.h"
#include "cutout/StrokeUndo.h"
#include "platform/render/SpriteRenderer.h"

namespace gz::test {

class StrokeUndo : public CutoutFixture {
protected:
    void SetUp() override {
        CutoutFixture::SetUp();
        facade = makeFacade();
        base = tracer(300, 200);
        store().setBasePixels(base);
        Node* n = makeNode("Picture");
        n->add<SpriteRenderer>()->setSprite(Sprite::whole(base));
        brush = n->add<ImageCrop>();
        brush->sharedManager = facade;
        brush->getDataFromSprite();
        brush->diameter = 20;
    }

    // A stroke left to right along row y, closed into one step.
    void stroke(int y, float opacity = 0) {
        brush->opacity = opacity;
        for (int x = 10; x < 290; x += 5) brush->dab(x, y);
        brush->endStroke();
    }

    SharedManager* facade = nullptr;
    Ref<Picture> base;
    ImageCrop* brush = nullptr;
};

TEST_F(StrokeUndo, UndoAndRedoGiveBackExactlyThePixelsOfEachStrokeInTurn) {
    const std::vector<uint8_t> untouched = base->raw();
    stroke(50);
    const std::vector<uint8_t> afterFirst = base->raw();
    stroke(60);
    const std::vector<uint8_t> afterSecond = base->raw();
    ASSERT_NE(afterFirst, untouched);
    ASSERT_NE(afterSecond, afterFirst);
    EXPECT_EQ(store().history.steps(), 2u);

    store().undo();
    EXPECT_EQ(base->raw(), afterFirst);
    store().undo();
    EXPECT_EQ(base->raw(), untouched);
    EXPECT_FALSE(store().history.canUndo());
    store().redo();
    EXPECT_EQ(base->raw(), afterFirst);

    // A new stroke after an undo drops the step undone, and rubs on from the pixels shown, not from
    // the brush's memory of the stroke taken back: the same as a fresh brush on the first stroke.
    Ref<Picture> reference = Picture::create(base->width(), base->height());
    reference->rawMutable() = afterFirst;
    reference->apply();
    Node* other = makeNode("Reference");
    other->add<SpriteRenderer>()->setSprite(Sprite::whole(reference));
    auto* fresh = other->add<ImageCrop>();
    fresh->getDataFromSprite();
    fresh->diameter = 20;
    for (int x = 10; x < 290; x += 5) fresh->dab(x, 57);
    stroke(57);
    EXPECT_FALSE(store().history.canRedo());
    EXPECT_EQ(base->raw(), reference->raw());
    store().undo();
    EXPECT_EQ(base->raw(), afterFirst);
}

TEST_F(StrokeUndo, AStepKeepsOnlyTheAlphaOfTheTilesItTouched) {
    stroke(100);
    // A 20 px stroke across 300 px touches at most two rows of 32 px tiles, one byte a pixel.
    const size_t tiles = (300 + 31) / 32 * 2;
    EXPECT_LE(store().history.bytes(), tiles * 32 * 32 + 4096);
    EXPECT_GT(store().history.bytes(), 0u);
}

TEST_F(StrokeUndo, TheHistoryHoldsAtLeastFiftyStrokesAndDropsTheOldestBeyondItsBound) {
    const std::vector<uint8_t> untouched = base->raw();
    for (int i = 0; i < 60; ++i) stroke(20 + (i * 3) % 160, i % 2 ? 1.0f : 0.0f);
    EXPECT_GE(store().history.steps(), 50u);
    EXPECT_LE(store().history.steps(), UndoHistory::kMaxSteps);
    size_t undone = 0;
    while (store().history.canUndo()) {
        store().undo();
        ++undone;
    }
    EXPECT_EQ(undone, 60u);
    EXPECT_EQ(base->raw(), untouched);

    for (int i = 0; i < static_cast<int>(UndoHistory::kMaxSteps) + 20; ++i) stroke(30 + i % 100);
    EXPECT_EQ(store().history.steps(), UndoHistory::kMaxSteps);
}

TEST_F(StrokeUndo, AStepWhoseCutIsGoneIsSkipped) {
    stroke(50);
    const Ref<Picture> other = tracer(40, 40);
    // A new cut replaces (and destroys) the one the stroke was made on.
    store().setBasePixels(other);
    const std::vector<uint8_t> before = other->raw();
    store().undo();
    EXPECT_EQ(other->raw(), before);
    EXPECT_FALSE(store().history.canUndo());
    EXPECT_FALSE(store().history.canRedo());
}

}  // namespace gz::test
