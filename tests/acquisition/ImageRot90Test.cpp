/*
 * Checks quarter turns of the camera capture by what the store holds, what the node shows, how
 * many pictures are alive and how often complete fires. build sets up the scene and runs one
 * frame, after which the tests call makeRotate, undo and redo directly. The capture is a 3 by 2
 * tracer whose pixels carry their own coordinates, so a turn the wrong way would show.
 */
#include "acquisition/AcquisitionFixture.h"
#include "acquisition/ImageRot90.h"
#include "platform/render/SpriteRenderer.h"

namespace gz::test {

class ImageRot90Test : public AcquisitionFixture {
protected:
    // The store receives the capture in every case; the flags only decide whether the component
    // can reach the store and whether the node shows a picture.
    void build(bool withFacade, bool withSprite) {
        SharedManager* facade = withFacade ? makeFacade() : nullptr;
        Node* photo = makeNode("Photo");
        renderer = photo->add<SpriteRenderer>();
        capture = tracer(3, 2);
        store().setCameraCaptureTexture(capture);
        if (withSprite) renderer->setSprite(Sprite::whole(capture));
        rotate = photo->add<ImageRot90>();
        rotate->sharedManager = facade;
        rotate->complete.listeners.push_back([this] { ++completed; });
        step();
    }
    SpriteRenderer* renderer = nullptr;
    ImageRot90* rotate = nullptr;
    Ref<Picture> capture;
    int completed = 0;
};

TEST_F(ImageRot90Test, EachPressTurnsTheCaptureAndFourRestoreIt) {
    build(true, true);
    const std::vector<Color32> start = capture->getPixels32();
    // Counted before the first turn: each turn makes one picture and destroys one, so the number
    // must be the same after four.
    const size_t pictures = Resources::liveCount("Picture");

    rotate->makeRotate();
    Ref<Picture> once = store().getCameraCaptureTexture();
    ASSERT_TRUE(once);
    EXPECT_FALSE(capture) << "the turned-away capture is destroyed";
    EXPECT_EQ(once->width(), 2);
    EXPECT_EQ(once->height(), 3);
    // Row 0 is the bottom one, so this is a counter-clockwise turn: (x, y) goes to (1 - y, x),
    // which takes (0, 1) to (0, 0) and (2, 1) to (0, 2).
    EXPECT_EQ(once->getPixel32(0, 0), code(0, 1)) << "the former top-left is now at the bottom-left";
    EXPECT_EQ(once->getPixel32(0, 2), code(2, 1)) << "the former top-right is now at the top-left";
    EXPECT_EQ(renderer->sprite->picture(), once) << "the node shows what the store holds";
    EXPECT_EQ(renderer->sprite->pixelsPerUnit(), 100.0f);
    EXPECT_EQ(completed, 1);

    for (int i = 0; i < 3; ++i) rotate->makeRotate();
    Ref<Picture> back = store().getCameraCaptureTexture();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->height(), 2);
    EXPECT_EQ(back->getPixels32(), start);
    EXPECT_EQ(completed, 4);
    EXPECT_EQ(Resources::liveCount("Picture"), pictures) << "every turned-away picture is gone";
}

TEST_F(ImageRot90Test, EachTurnIsOneUndoStep) {
    build(true, true);
    const std::vector<Color32> start = capture->getPixels32();
    rotate->makeRotate();
    const std::vector<Color32> once = store().getCameraCaptureTexture()->getPixels32();
    rotate->makeRotate();
    // Taken after both turns, so the four steps below must neither add a picture nor lose one.
    const size_t pictures = Resources::liveCount("Picture");

    // Shown and stored, width x height and pixels, after each of: undo, undo, redo, redo.
    struct Expected {
        int width, height;
        const std::vector<Color32>* pixels;
    };
    // Null pixels mean there is nothing to compare with yet: the loop keeps this result in twice,
    // and it is checked afterwards.
    const Expected half{3, 2, nullptr};
    const std::pair<bool, Expected> steps[] = {
        {true, {2, 3, &once}}, {true, {3, 2, &start}}, {false, {2, 3, &once}}, {false, half}};
    std::vector<Color32> twice;
    for (const auto& [undo, expected] : steps) {
        if (undo) store().undo();
        else store().redo();
        Ref<Picture> shown = renderer->sprite->picture();
        ASSERT_TRUE(shown);
        EXPECT_EQ(store().getCameraCaptureTexture(), shown.get()) << "the node shows what the store holds";
        EXPECT_EQ(shown->width(), expected.width);
        EXPECT_EQ(shown->height(), expected.height);
        if (expected.pixels) EXPECT_EQ(shown->getPixels32(), *expected.pixels);
        else twice = shown->getPixels32();
    }
    // Two quarter turns: the picture upside down.
    ASSERT_EQ(twice.size(), start.size());
    // A half turn reverses the pixel order: of six pixels, index 0 must equal the former index 5,
    // that is (0, 0) the former (2, 1).
    for (size_t i = 0; i < start.size(); ++i) EXPECT_EQ(twice[i], start[start.size() - 1 - i]);
    EXPECT_EQ(Resources::liveCount("Picture"), pictures) << "undo and redo leave no turned pictures behind";
    // Two turns, two undos and two redos: complete fires for each of them.
    EXPECT_EQ(completed, 6);
}

TEST_F(ImageRot90Test, WithoutAFacadeOnlyTheDisplayTurns) {
    build(false, true);
    rotate->makeRotate();
    // The capture must also survive, because the store still refers to it.
    EXPECT_EQ(store().getCameraCaptureTexture(), capture.get()) << "the store is left alone";
    ASSERT_TRUE(capture);
    EXPECT_EQ(renderer->sprite->picture()->width(), 2);
    EXPECT_EQ(completed, 1);
}

TEST_F(ImageRot90Test, WithoutAPictureNothingHappens) {
    // The store does hold a capture here, so the test shows that a turn starts from the node's
    // sprite and not from the store.
    build(true, false);
    rotate->makeRotate();
    EXPECT_FALSE(renderer->sprite);
    EXPECT_EQ(store().getCameraCaptureTexture(), capture.get());
    EXPECT_EQ(completed, 0);
}

}  // namespace gz::test
