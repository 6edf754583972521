/*
 * Puts a frame over a photo, lets the engine run with step(), and checks what the frame did to its
 * outline, the photo's size and place, the veil and the cropped picture. A changed ratio is stored
 * at once but takes effect only in the next step, so tests step between choosing and measuring.
 * The crop needs no step: it reaches the fixture's list of crops before the cropping call returns.
 * A 1:1 frame measures 7.2 x 7.2 world units, and many of the expected numbers follow from that.
 */
#include "FramingFixture.h"
#include "cutout/CropPolygon.h"
#include "export/FrameClip.h"
#include "platform/core/Log.h"
#include "platform/input/BoxCollider.h"
#include "toolkit/VelMenuItem.h"

namespace gz::test {

using AdjustFrameTest = FramingFixture;

TEST_F(AdjustFrameTest, OutlineRunsAroundTheFramePositionForEachRatio) {
    struct Case {
        AdjustType type;
        float hx, hy;
    };
    // Half extents are 3.6 times the ratio's relative ones: 16:9 has 1 and 0.5625, giving 3.6 and
    // 2.025, and 2:3 has 0.6666667 and 1, giving 2.4 and 3.6.
    const std::vector<Case> cases = {
        {AdjustType::a16t9, 3.6f, 2.025f}, {AdjustType::a9t16, 2.025f, 3.6f}, {AdjustType::a4t3, 3.6f, 2.7f},
        {AdjustType::a2t3, 2.4f, 3.6f},    {AdjustType::a1t1, 3.6f, 3.6f},
    };
    SpriteRenderer* photo = makePhoto(1000, 1000, 10, {0.5f, -1, 0});
    AdjustFrame* frame = makeFrame(photo, AdjustType::a1t1, {0.5f, -1, 0});
    frame->lineColor = Color{0.2f, 0.4f, 0.6f, 1};
    for (const Case& c : cases) {
        // The type is set on the same frame each time, so the outline also has to follow from one
        // ratio to the next without leftovers.
        frame->adjustType = c.type;
        step();
        LineRenderer* line = frame->getOutline();
        ASSERT_TRUE(line);
        ASSERT_EQ(line->positions.size(), 5u);
        // Clockwise from the upper left; the fifth point repeats the first to close the line.
        const Vec2 expected[5] = {{-c.hx, c.hy}, {c.hx, c.hy}, {c.hx, -c.hy}, {-c.hx, -c.hy}, {-c.hx, c.hy}};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_FLOAT_EQ(line->positions[i].x, 0.5f + expected[i].x) << static_cast<int>(c.type) << " point " << i;
            EXPECT_FLOAT_EQ(line->positions[i].y, -1 + expected[i].y) << static_cast<int>(c.type) << " point " << i;
            EXPECT_EQ(line->positions[i].z, 0.9f);
        }
    }
    LineRenderer* line = frame->getOutline();
    EXPECT_EQ(line->sortingOrder, 2) << "the outline is drawn over the photo and the veil";
    EXPECT_EQ(line->startWidth, 0.05f);
    EXPECT_EQ(line->startColor, frame->lineColor);
}

TEST_F(AdjustFrameTest, IdsPickTheirRatioInTheNextFrameAndUnknownIdsChangeNothing) {
    SpriteRenderer* photo = makePhoto(1000, 1000, 10);
    AdjustFrame* frame = makeFrame(photo);
    step();
    for (const PromisedRatio& r : kPromisedRatios) {
        // The type changes inside this call, while getAdjust() is compared only after the step
        // that applies it.
        frame->setSelectedById(r.id);
        EXPECT_EQ(frame->getAdjustType(), r.type) << r.id;
        // The pointer difference is the row's index, so the enum values must keep the menu's
        // order; reordering either one breaks the match.
        EXPECT_EQ(static_cast<int>(frame->getAdjustType()), &r - kPromisedRatios) << r.id << ": its number";
        step();
        EXPECT_EQ(frame->getAdjust(), Vec2(r.ax, r.ay)) << r.id;
    }
    // The menu lists the same nine in the same order.
    ASSERT_EQ(adjustRatios().size(), 9u);
    for (size_t i = 0; i < 9; ++i) EXPECT_STREQ(adjustRatios()[i].id, kPromisedRatios[i].id) << i;
    frame->setSelectedById("4:3");
    // Ids match as whole strings: a trailing space, the enumerator's name or a ratio outside the
    // nine all leave 4:3 chosen.
    for (const char* unknown : {"", "4x3", "4:3 ", "16:10", "a4t3", "Frame"}) {
        frame->setSelectedById(unknown);
        EXPECT_EQ(frame->getAdjustType(), AdjustType::a4t3) << '"' << unknown << '"';
    }

    // The ratio menu hands over its entry; the entry's node name is the id.
    auto* entry = makeNode("2:3")->add<VelMenuItem>();
    frame->setSelectedAdjustByObject(entry);
    EXPECT_EQ(frame->getAdjustType(), AdjustType::a2t3);
    // A null entry keeps the last choice, here 2:3.
    frame->setSelectedAdjustByObject(nullptr);
    EXPECT_EQ(frame->getAdjustType(), AdjustType::a2t3);
}

TEST_F(AdjustFrameTest, APhotoSmallerThanTheFrameIsScaledUpToCoverItsTighterDirection) {
    struct Case {
        const char* what;
        int pw, ph;
        float worldWidth;
        Vec2 expected;
    };
    // The frame is 7.2 x 7.2. In the first case the height grows by 7.2 / 6 = 1.2, which takes the
    // width from 10 to 12; the second is the same with the sides swapped. The third exceeds 7.2
    // both ways and must keep its size.
    const std::vector<Case> cases = {
        // dx = 2.8 > dy = -1.2, and 6 < 7.2: the height is fitted.
        {"10 x 6 under 1:1", 1000, 600, 10, {12, 7.2f}},
        {"6 x 10 under 1:1", 600, 1000, 6, {7.2f, 12}},
        {"covering already", 2000, 1000, 20, {20, 10}},
    };
    std::vector<SpriteRenderer*> photos;
    for (const Case& c : cases) {
        photos.push_back(makePhoto(c.pw, c.ph, c.worldWidth));
        // Every photo has a frame of its own, so a single step fits all three independently.
        makeFrame(photos.back());
    }
    step();
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_FLOAT_EQ(size(photos[i]).x, cases[i].expected.x) << cases[i].what;
        EXPECT_FLOAT_EQ(size(photos[i]).y, cases[i].expected.y) << cases[i].what;
    }
}

TEST_F(AdjustFrameTest, APinchBelowTheFrameIsUndoneInTheSameFrame) {
    // At 8 units wide, any pinch factor below 7.2 / 8 = 0.9 would leave the photo smaller than the
    // frame.
    SpriteRenderer* photo = makePhoto(1000, 1000, 8);
    auto* drag = photo->node()->add<Drag>();
    drag->scale = true;
    makeFrame(photo);
    step();
    const Vec2 p = screen({0, 0});
    shell->input().touchBegin(0, p - Vec2{100, 0});
    shell->input().touchBegin(1, p + Vec2{100, 0});
    // Both touches are taken in at 200 pixels apart before one moves; otherwise there would be no
    // earlier distance to compare with.
    step();
    shell->input().touchMove(1, p + Vec2{20, 0});  // 200 -> 120: scale x 0.2
    // One step has to hold both the pinch and its correction, so a photo too small for the frame
    // is not left standing until the next frame.
    step();
    EXPECT_FLOAT_EQ(size(photo).x, 7.2f) << "never smaller than the frame when a frame is drawn";
}

TEST_F(AdjustFrameTest, SwitchingFrom16To9To9To16RefitsTheOutlineThePhotoAndTheVeil) {
    SpriteRenderer* photo = makePhoto(720, 405, 7.2f);  // exactly covers the 16:9 frame
    AdjustFrame* frame = makeFrame(photo, AdjustType::a16t9);
    auto* veil = makeNode("Veil")->add<SquareAlpha>();
    // Veil and frame point at each other, and both links are set before the first step.
    veil->frame = frame;
    veil->totalOpacity = 0.5f;
    veil->squareOpacity = 0;
    frame->squareAlpha = veil;
    step(2);
    EXPECT_FLOAT_EQ(size(photo).x, 7.2f);
    EXPECT_FLOAT_EQ(size(photo).y, 4.05f);
    // The version is noted after the veil has settled, so a different number later can only come
    // from the switch.
    const uint64_t painted = veil->getRenderer()->sprite->picture()->version();

    frame->setSelectedById("9:16");
    step();
    // Points 0 and 1 are the upper corners and point 3 the lower left, so these differences are
    // the frame's width and height, now 4.05 x 7.2.
    const auto& outline = frame->getOutline()->positions;
    EXPECT_FLOAT_EQ(outline[1].x - outline[0].x, 4.05f);
    EXPECT_FLOAT_EQ(outline[0].y - outline[3].y, 7.2f);
    EXPECT_NE(veil->getRenderer()->sprite->picture()->version(), painted) << "the window was repainted";
    // The old height of 4.05 is too low for the turned frame. It grows by 7.2 / 4.05 = 16 / 9, and
    // the width goes along from 7.2 to 12.8.
    EXPECT_FLOAT_EQ(size(photo).y, 7.2f);
    EXPECT_FLOAT_EQ(size(photo).x, 12.8f);
}

TEST_F(AdjustFrameTest, ADragThatOpensAGapOnAnySideSnapsThatEdgeBackToTheFrame) {
    // A 10 x 10 photo under the 7.2 frame, dragged 2 units each way: the trailing edge would end
    // 0.6 inside the frame, so the photo stops with that edge on the frame's edge.
    struct Case {
        const char* gap;
        Vec2 move;
        Vec2 snapped;
    };
    // The photo reaches 5 from its centre and the frame 3.6, so the photo can move 1.4 either way
    // before a gap opens. The gap is on the side opposite to the move.
    const Case cases[] = {
        {"left", {2, 0}, {1.4f, 0}},
        {"right", {-2, 0}, {-1.4f, 0}},
        {"bottom", {0, 2}, {0, 1.4f}},
        {"top", {0, -2}, {0, -1.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        SpriteRenderer* photo = makePhoto(1000, 1000, 10);
        photo->node()->add<BoxCollider>();
        AdjustFrame* frame = makeFrame(photo);
        frame->drag = photo->node()->add<Drag>();
        step();
        shell->press(screen({0, 0}));
        step();
        shell->moveTo(screen(c.move));
        step();
        EXPECT_NEAR(at(photo).x, c.snapped.x, 1e-4f);
        EXPECT_NEAR(at(photo).y, c.snapped.y, 1e-4f);
        shell->release(screen(c.move));
        step();
        // Each case presses the same spot, so the old photo and frame are removed, with a step in
        // between, before the next pair is made.
        photo->node()->destroy();
        frame->node()->destroy();
        step();
    }
}

TEST_F(AdjustFrameTest, ADragPastTheFrameEdgeSnapsBackAndTheFingerContinuesFromThere) {
    SpriteRenderer* photo = makePhoto(1000, 1000, 10);
    photo->node()->add<BoxCollider>();
    AdjustFrame* frame = makeFrame(photo);
    frame->drag = photo->node()->add<Drag>();
    step();

    shell->press(screen({0, 0}));
    step();
    shell->moveTo(screen({2, 0}));  // the photo's left edge would be at -3, inside the frame
    step();
    EXPECT_FLOAT_EQ(at(photo).x, 1.4f) << "left edges coincide";
    EXPECT_FLOAT_EQ(at(photo).x - size(photo).x / 2, -3.6f);

    // The finger goes back by 1 and the photo with it, from 1.4 to 0.4. Had the grip from the
    // first press been kept, the photo would stand at 1 instead.
    shell->moveTo(screen({1, 0}));
    step();
    EXPECT_NEAR(at(photo).x, 0.4f, 1e-4f) << "the way back starts at once, not when the finger is over the gap again";
    // One unit down is within the 1.4 of slack, so the photo follows the finger fully.
    shell->moveTo(screen({1, -1}));
    step();
    EXPECT_NEAR(at(photo).y, -1.0f, 1e-4f);
    shell->release(screen({1, -1}));
    step();
}

TEST_F(AdjustFrameTest, TheCropCopiesTheFramedPixelsInSinglePrecision) {
    Ref<Picture> picture = tracerPicture(2000, 1500);
    // This is 200 pixels per unit. The 7.2 frame starts (10 - 7.2) / 2 = 1.4 units from the left
    // and 0.15 from the bottom, which is pixel (280, 30).
    SpriteRenderer* photo = makePhoto(picture, 10);  // 10 x 7.5 world units
    AdjustFrame* frame = makeFrame(photo);
    step();
    frame->cropAndSetToDestination();

    ASSERT_EQ(crops.size(), 1u);
    const Ref<Picture>& crop = crops[0];
    EXPECT_EQ(crop->width(), 1439) << "0.72 x 2000 comes to 1439.9999 and truncates";
    EXPECT_EQ(crop->height(), 1440);
    EXPECT_EQ(crop->format(), PixelFormat::RGB8);
    EXPECT_FALSE(crop->mipmaps());
    EXPECT_EQ(crop->filter, FilterMode::Trilinear);
    EXPECT_TRUE(Log::contains("Crop 1439x1440 from (280, 30)"));
    // The corners would show a copy that is off by one: crop pixel (1438, 1439) has to come from
    // (1718, 1469).
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1438, 0}, {0, 1439}, {700, 900}, {1438, 1439}})
        EXPECT_EQ(crop->getPixel32(x, y), picture->getPixel32(280 + x, 30 + y)) << x << ", " << y;
    EXPECT_TRUE(picture) << "the photo is kept";
    EXPECT_EQ(photo->sprite->picture(), picture);
}

TEST_F(AdjustFrameTest, CropReadsPastTheRightAndTopEdgeRepeatTheLastColumnAndRow) {
    Ref<Picture> picture = tracerPicture(100, 100);
    // Exactly as large as the frame but shifted 5 pixels down and left, as before a clamp.
    SpriteRenderer* photo = makePhoto(picture, 7.2f, {-0.36f, -0.36f, 0});
    AdjustFrame* frame = makeFrame(photo);
    // Called without a step on purpose: the frame's per-frame rules have not run, so the shift is
    // still there when the crop is taken.
    frame->cropAndSetToDestination();

    ASSERT_EQ(crops.size(), 1u);
    const Ref<Picture>& crop = crops[0];
    ASSERT_EQ(crop->width(), 100);
    ASSERT_EQ(crop->height(), 100);
    // The shift of 0.36 / 7.2 x 100 = 5 pixels makes crop column 93 read 98 and column 94 read 99,
    // the last one. Columns 95 to 99 would read 100 to 104 and get 99 again; rows behave the same.
    EXPECT_EQ(crop->getPixel32(93, 0), picture->getPixel32(98, 5));
    EXPECT_EQ(crop->getPixel32(94, 0), picture->getPixel32(99, 5));
    EXPECT_EQ(crop->getPixel32(99, 0), picture->getPixel32(99, 5));
    EXPECT_EQ(crop->getPixel32(0, 99), picture->getPixel32(5, 99));
    EXPECT_EQ(crop->getPixel32(99, 99), picture->getPixel32(99, 99));
}

TEST_F(AdjustFrameTest, TheCropTheCutAndTheClipReadAOneChannelPictureAlike) {
    // A one-channel picture reads as white with its alpha wherever it is copied: the crop keeps the
    // white (it has no alpha), the cut keeps white and the alpha, the clip keeps the white.
    Ref<Picture> mask = Picture::create(100, 100, PixelFormat::A8, false);
    // The colour is written as black, so white in a copy can only come from how the format is
    // read. Alpha wraps past 255, as at (99, 99), where 297 becomes 41.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) mask->setPixel32(x, y, {0, 0, 0, static_cast<uint8_t>(2 * x + y)});
    mask->apply();
    AdjustFrame* frame = makeFrame(makePhoto(mask, 7.2f));
    frame->cropAndSetToDestination();
    ASSERT_EQ(crops.size(), 1u);
    ASSERT_EQ(crops[0]->width(), 100);
    for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {40, 70}, {99, 99}})
        EXPECT_EQ(crops[0]->getPixel32(x, y), Color32(255, 255, 255, 255)) << "crop " << x << "," << y;

    Ref<Picture> cut = CropPolygon::cut(*mask, 0.5f, 0.5f, 0.25f, 0.25f);
    // The cut begins at pixel (25, 25), so (10, 20) reads (35, 45), whose alpha is 70 + 45 = 115.
    EXPECT_EQ(cut->getPixel32(10, 20), Color32(255, 255, 255, static_cast<uint8_t>(2 * 35 + 45)));

    SpriteRenderer* templ = makePhoto(Picture::create(281, 495), 2.81f);
    Ref<Picture> clip = exporting::clipFrame(*mask, 10, 1, *templ);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->getPixel32(0, 0), Color32(255, 255, 255, 255));
}

TEST_F(AdjustFrameTest, WithoutAPhotoNeitherTheFrameRulesNorTheCropDoAnything) {
    // Two ways to have no photo: a renderer without a sprite, and no renderer at all.
    SpriteRenderer* empty = makePhoto(100, 100, 1);
    empty->setSprite(nullptr);
    AdjustFrame* frame = makeFrame(empty, AdjustType::a16t9);
    AdjustFrame* orphan = makeFrame(nullptr, AdjustType::a16t9);
    step();
    frame->cropAndSetToDestination();
    orphan->cropAndSetToDestination();
    EXPECT_TRUE(crops.empty());
    // With no ratio applied, the outline's points stay on the frame's position instead of
    // spreading to 3.6 and 2.025.
    for (const Vec3& p : orphan->getOutline()->positions) EXPECT_EQ(p, (Vec3{0, 0, 0.9f}));
    EXPECT_EQ(orphan->getAdjust(), (Vec2{1, 1})) << "the ratio is not applied without a photo";
}

}  // namespace gz::test
