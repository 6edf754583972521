/*
 * Drives a Drag on a photo through simulated touches, keys and wheel input, then checks the
 * photo's position and scale. Input calls only queue a gesture's state; the drag's reaction is
 * read after step() has run a frame, so each helper ends with one. The fixture's photo starts at
 * the origin with scale 1, which lets scaleX() be read directly as the zoom, and a listener on
 * afterScale counts pinch steps. The last test is separate: it checks that RotationHelper sets a
 * rotation on screen and not relative to the parent.
 */
#include "FramingFixture.h"
#include "framing/RotationHelper.h"
#include "platform/input/BoxCollider.h"

namespace gz::test {

class PhotoDragTest : public FramingFixture {
protected:
    void SetUp() override {
        FramingFixture::SetUp();
        photo = makePhoto(400, 400, 4);
        photo->node()->add<BoxCollider>();
        drag = photo->node()->add<Drag>();
        drag->scale = true;
        // Counts reports, not frames: a frame whose zoom does not raise afterScale leaves `steps`
        // alone.
        drag->afterScale.listeners.push_back([this] { ++steps; });
        photo->transform().setLocalScale({1, 1, 1});
        step();
    }
    float scaleX() const { return photo->transform().localScale().x; }
    // Two fingers `from` pixels apart around the photo's centre.
    void fingersDown(float from) {
        const Vec2 c = screen({0, 0});
        shell->input().touchBegin(0, c - Vec2{from / 2, 0});
        shell->input().touchBegin(1, c + Vec2{from / 2, 0});
        step();
    }
    // Moves the second finger so the fingers are `to` pixels apart.
    void spreadTo(float to) {
        // Finger 0 is taken to rest 100 pixels left of the centre, so `to` is the true distance
        // only after fingersDown(200). For example, spreadTo(300) puts finger 1 at centre + 200,
        // which is 300 pixels from finger 0.
        const Vec2 c = screen({0, 0});
        shell->input().touchMove(1, c - Vec2{100, 0} + Vec2{to, 0});
        step();
    }
    // Two fingers `span` pixels apart, level, about `center` (screen pixels).
    void fingersAt(const Vec2& center, float span) {
        shell->input().touchBegin(0, center - Vec2{span / 2, 0});
        shell->input().touchBegin(1, center + Vec2{span / 2, 0});
        step();
    }
    void moveFingersTo(const Vec2& center, float span) {
        // Both moves go in before the single step, so the drag sees one combined change. A step
        // between them would show it a lopsided pinch and add to `steps`.
        shell->input().touchMove(0, center - Vec2{span / 2, 0});
        shell->input().touchMove(1, center + Vec2{span / 2, 0});
        step();
    }
    void liftFingers() {
        // Both fingers end before the frame runs, so finger 0 is not left holding the photo for a
        // frame.
        shell->input().touchEnd(1, {}), shell->input().touchEnd(0, {});
        step();
    }

    SpriteRenderer* photo = nullptr;
    Drag* drag = nullptr;
    int steps = 0;
};

TEST_F(PhotoDragTest, OneFingerMovesThePhotoRigidly) {
    // The finger lands off the photo's centre and travels (1.5, -1.5). The photo must move by that
    // same offset, not jump its centre to the finger.
    shell->drag(screen({0.5f, 0.5f}), screen({2, -1}), 6);
    EXPECT_NEAR(at(photo).x, 1.5f, 1e-4f);
    EXPECT_NEAR(at(photo).y, -1.5f, 1e-4f);
    EXPECT_EQ(photo->transform().position().z, 0) << "the depth stays";
}

// The spread's ratio is the zoom, however many frames it takes and whatever the pixel density: the
// seed's per-step rule gave more zoom for the same gesture the more frames and pixels it spread over.
TEST_F(PhotoDragTest, APinchZoomsByTheRatioOfFingerDistancesWhateverTheFramesOrPixels) {
    struct Case {
        float from, to;
        int frames;
        float scale;
    };
    // The expected scale is to / from: 150 / 100 = 1.5 and 120 / 240 = 0.5. The first two rows
    // differ only in frame count, and the third triples the pixel distances.
    const std::vector<Case> cases = {
        {100, 150, 1, 1.5f}, {100, 150, 10, 1.5f}, {300, 450, 10, 1.5f}, {240, 120, 6, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " px in " << c.frames << " frames");
        // All rows share one photo, so scale, position and the step count must be reset or a row
        // would build on the one before.
        photo->transform().setLocalScale({1, 1, 1});
        photo->transform().setPosition({0, 0, 0});
        steps = 0;
        fingersAt(screen({0, 0}), c.from);
        EXPECT_TRUE(drag->inScale);
        // Spreads evenly and ends exactly on `to`: 240 to 120 in 6 frames gives 220, 200, 180,
        // 160, 140, 120.
        for (int i = 1; i <= c.frames; ++i) moveFingersTo(screen({0, 0}), c.from + (c.to - c.from) * i / c.frames);
        EXPECT_NEAR(scaleX(), c.scale, 1e-4f);
        EXPECT_NEAR(photo->transform().localScale().y, c.scale, 1e-4f);
        EXPECT_EQ(photo->transform().localScale().z, 1);
        EXPECT_EQ(steps, c.frames) << "one afterScale per pinch step";
        EXPECT_NEAR(at(photo).x, 0, 1e-4f) << "fingers spread about the centre leave it in place";
        liftFingers();
        EXPECT_FALSE(drag->inScale);
    }
}

TEST_F(PhotoDragTest, ThePointBetweenTheFingersStaysUnderThemAsTheyZoomAndMove) {
    // Off the photo's centre, so a zoom about the centre would move this point away.
    const Vec2 grip{1, -0.5f};
    fingersAt(screen(grip), 100);
    // The gripped point as an offset from the photo's centre at scale 1, here (1, -0.5). It does
    // not change with zoom, so centre + offset * scale gives the point's place at any later
    // moment.
    const Vec2 gripOnPhoto = (grip - at(photo)) * (1 / scaleX());
    const Vec2 there{-0.5f, 1};
    // The span ends at 100 + 200 = 300 pixels, a zoom of 3, while the midpoint travels to `there`.
    // The centre must then sit at there - 3 * (1, -0.5) = (-3.5, 2.5).
    for (int i = 1; i <= 8; ++i) moveFingersTo(screen(grip + (there - grip) * (i / 8.0f)), 100 + 25.0f * i);
    EXPECT_NEAR(scaleX(), 3, 1e-3f);
    const Vec2 now = at(photo) + gripOnPhoto * scaleX();
    EXPECT_NEAR(now.x, there.x, 2e-3f);
    EXPECT_NEAR(now.y, there.y, 2e-3f);

    // Lifting one finger hands the drag to the other without a jump.
    const Vec2 before = at(photo);
    shell->input().touchEnd(1, screen(there) + Vec2{150, 0});
    // The lift gets a frame of its own, so a jump caused by the handover would show up against
    // `before`.
    step();
    const Vec2 held = screen(there) - Vec2{150, 0};
    shell->input().touchMove(0, held + Vec2{0, 10});
    step();
    EXPECT_NEAR(at(photo).x, before.x, 1e-3f);
    // The screen's 960 pixels cover 10 units, so 96 pixels make one unit and a 10 pixel move is 10
    // / 96.
    EXPECT_NEAR(at(photo).y, before.y + 10 / 96.0f, 1e-3f);
}

TEST_F(PhotoDragTest, TheSecondFingerAloneCannotDrag) {
    fingersDown(200);
    shell->input().touchEnd(0, screen({0, 0}) - Vec2{100, 0});
    step();
    for (int i = 1; i <= 5; ++i) {
        // Finger 1 really travels, up to 150 pixels right and 100 up from where it was pressed, so
        // an unmoved photo means its moves were ignored.
        shell->input().touchMove(1, screen({0, 0}) + Vec2{100.0f + 30 * i, 20.0f * i});
        step();
    }
    EXPECT_EQ(at(photo), (Vec2{0, 0}));

    // A press that arrives while finger 1 is listed is not anchored either.
    shell->input().touchEnd(1, screen({0, 0}));
    step();
    shell->input().touchBegin(1, screen({0, 0}));
    step();
    shell->input().touchMove(1, screen({1, 1}));
    step();
    EXPECT_EQ(at(photo), (Vec2{0, 0}));
}

TEST_F(PhotoDragTest, WithScaleOffNeitherPinchNorKeysNorTheWheelZoom) {
    struct Case {
        const char* what;
        std::function<void()> gesture;
    };
    const std::vector<Case> cases = {
        {"pinch", [this] { fingersDown(200), spreadTo(300); }},
        {"up key", [this] { shell->input().keyPress(Key::Up), step(5), shell->input().keyRelease(Key::Up), step(); }},
        {"wheel", [this] { shell->input().pinch(48, screen({0, 0})), step(); }},
    };
    for (const Case& c : cases) {
        // SetUp turns scaling on, so it has to be switched off before the gesture runs.
        drag->scale = false;
        c.gesture();
        EXPECT_EQ(scaleX(), 1) << c.what;
        EXPECT_EQ(steps, 0) << c.what;
        // Only the pinch row leaves fingers down; they are lifted here so they cannot mix with the
        // next row's input.
        shell->input().touchEnd(1, {}), shell->input().touchEnd(0, {});
        step();
    }
}

TEST_F(PhotoDragTest, ArrowKeysAndTheWheelZoomWhileScaleIsOn) {
    shell->input().keyPress(Key::Up);
    step(2);
    shell->input().keyRelease(Key::Up);
    step();
    // Each frame with the key held multiplies the scale by 1.05, so two frames give 1.1025. The
    // frame after the release adds nothing.
    EXPECT_FLOAT_EQ(scaleX(), 1.05f * 1.05f);
    EXPECT_EQ(steps, 0) << "keys do not report pinch steps";

    shell->input().keyPress(Key::Down);
    step();
    shell->input().keyRelease(Key::Down);
    step();
    // Down multiplies by 0.95, so it does not exactly undo an Up: 1.1025 becomes about 1.0474.
    EXPECT_FLOAT_EQ(scaleX(), 1.05f * 1.05f * 0.95f);

    drag->transform().setLocalScale({1, 1, 1});
    shell->input().pinch(50, screen({0, 0}));  // two wheel notches' worth, as a finger spread
    step();
    EXPECT_FLOAT_EQ(scaleX(), 1.5f);
    EXPECT_EQ(steps, 1);
}

TEST_F(PhotoDragTest, TheSliderZoomsFromTheScaleOfItsFirstUseAndOverridesPinches) {
    drag->setScaleBySlider(0.2f);
    EXPECT_FLOAT_EQ(scaleX(), 2);
    fingersAt(screen({0, 0}), 200);
    moveFingersTo(screen({0, 0}), 250);
    // The pinch carries on from the slider's result: 2 * 250 / 200 = 2.5.
    EXPECT_FLOAT_EQ(scaleX(), 2.5f);
    drag->setScaleBySlider(0.2f);
    // The slider still works from the base of 1 it took at first use. Had it taken the pinched 2.5
    // as its new base, 0.2 would give 5 here.
    EXPECT_FLOAT_EQ(scaleX(), 2);
    drag->setScaleBySlider(0);
    EXPECT_FLOAT_EQ(scaleX(), 1);
    drag->setScaleBySlider(1);
    EXPECT_FLOAT_EQ(scaleX(), 6);
}

TEST_F(PhotoDragTest, SetRotationTurnsTheNodeOnScreenWhateverItsParent) {
    Node* parent = makeNode("Parent", {1, 1, 0});
    parent->transform.setLocalAngleZ(30);
    Node* child = parent->createChild("Child");
    auto* helper = child->add<RotationHelper>();
    // The parent is turned by 30 degrees, so the child's local angle has to become -120 for it to
    // show -90 on screen.
    helper->setRotation(-90);
    EXPECT_NEAR(child->transform.rotation().angleZ(), -90, 1e-4f);
    // Subtracting the position leaves only the direction, free of the parent's offset of (1, 1).
    const Vec3 right = child->transform.transformPoint({1, 0, 0}) - child->transform.position();
    EXPECT_NEAR(right.x, 0, 1e-5f);
    EXPECT_NEAR(right.y, -1, 1e-5f) << "a quarter turn clockwise: the node's right points down";
}

}  // namespace gz::test
