/*
 * Checks toolkit components by what they leave on their nodes: pictures, mirrored sprites, labels,
 * colours and timed events. The picture and camera tests add the component to an inactive node,
 * fill its fields and only then activate it, so its first upkeep already sees those values. A test
 * then changes a field or calls a method, runs frames with step() and reads the result; the number
 * of frames matters, since some changes show a frame later than others. The last test gets its
 * widgets from scene data instead.
 */
#include <vector>

#include "platform/render/LayoutRect.h"
#include "platform/render/TextLabel.h"
#include "toolkit/VelCameraBackgroundColor.h"
#include "toolkit/VelGameObjectHelper.h"
#include "toolkit/VelMethodHelper.h"
#include "toolkit/VelSpriteInstance.h"
#include "toolkit/VelTextBase.h"
#include "toolkit/VelTextureCreate.h"
#include "toolkit/VelDragg.h"
#include "toolkit/VelSlider.h"
#include "toolkit/VelTextureCreateCircle.h"
#include "toolkit/PositionByScreen.h"
#include "toolkit/WidgetFixture.h"

namespace gz::test {

namespace {

using ProceduralTest = WidgetFixture;

// Null means either no renderer or no sprite. The pointer does not keep the picture alive, so
// comparing pictures across a remake needs a separate Ref.
Picture* shownPicture(Node* n) {
    auto* r = n->get<SpriteRenderer>();
    return r && r->sprite ? r->sprite->picture().get() : nullptr;
}

// Each side is cut to whole pixels, not rounded: 4.9 x 2.2 gives 4 x 2. A side that ends at 0
// means no picture, so 0.5 x 8 makes none.
TEST_F(ProceduralTest, TextureCreateMakesPicturesOfItsSize) {
    struct Case {
        const char* name;
        Vec2 size;
        int width, height;  // 0: no picture
    };
    const std::vector<Case> cases = {
        {"default", {50, 50}, 50, 50},
        {"no width", {0, 10}, 0, 0},
        {"truncated", {4.9f, 2.2f}, 4, 2},
        {"below a pixel", {0.5f, 8}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fields are set before the first upkeep, as a scene file does.
        Node* n = makeNode(c.name);
        n->setActive(false);
        auto* t = n->add<VelTextureCreate>();
        t->size = c.size;
        t->color = {0, 1, 0, 1};
        n->setActive(true);
        step();
        Picture* p = shownPicture(n);
        if (c.width == 0) {
            EXPECT_EQ(p, nullptr);
        } else {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->width(), c.width);
            EXPECT_EQ(p->height(), c.height);
            EXPECT_TRUE(p->mipmaps());
            EXPECT_EQ(p->getPixel32(c.width - 1, c.height - 1), Color32(0, 255, 0, 255));
            EXPECT_EQ(n->get<SpriteRenderer>()->sprite->pixelsPerUnit(), 100.0f);
        }
        n->destroy();
        step();
    }
}

// A colour change repaints the existing picture within one frame, while a new size takes two
// frames and gives a new picture. A zero side leaves the renderer empty until a valid size
// arrives.
TEST_F(ProceduralTest, TextureCreateRecolorsInPlaceAndRemakesOnResize) {
    Node* n = makeNode("Swatch");
    n->setActive(false);
    auto* t = n->add<VelTextureCreate>();
    t->size = {0, 10};
    n->setActive(true);
    step();
    EXPECT_EQ(shownPicture(n), nullptr);
    t->size = {4, 2};
    step();  // the new size is stored; the next upkeep makes the picture
    step();
    // The Ref keeps this picture alive, so a later picture cannot reuse its address and the
    // pointer comparisons below prove identity.
    Ref<Picture> first(shownPicture(n));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 4);
    EXPECT_EQ(first->height(), 2);
    step(3);
    EXPECT_EQ(shownPicture(n), first.get());  // not remade while nothing changes

    const size_t pictures = Resources::liveCount("Picture");
    t->color = {1, 0, 0, 1};
    step();
    EXPECT_EQ(shownPicture(n), first.get());
    EXPECT_EQ(first->getPixel32(3, 1), Color32(255, 0, 0, 255));
    EXPECT_EQ(Resources::liveCount("Picture"), pictures);

    t->size = {8, 8};
    step();
    step();
    ASSERT_NE(shownPicture(n), nullptr);
    EXPECT_EQ(shownPicture(n)->width(), 8);
    EXPECT_EQ(shownPicture(n)->getPixel32(7, 7), Color32(255, 0, 0, 255));
    // While this Ref is held, the 4 x 2 picture still counts as live. After it is dropped, the
    // sweep must bring the count back to its value before the resize, which shows that the
    // component let go of the old picture.
    first = nullptr;
    Resources::sweep();
    EXPECT_EQ(Resources::liveCount("Picture"), pictures);
}

// The radius field gives the side of the square picture, here 10 pixels. Distance is measured from
// pixel (5, 5), and a pixel is painted only below 4: (8, 5) is 3 away and blue, (9, 5) is 4 away
// and clear.
TEST_F(ProceduralTest, CirclePictureIsTransparentFromFourTenthsOfTheSide) {
    Node* n = makeNode("Dot");
    n->setActive(false);
    auto* c = n->add<VelTextureCreateCircle>();
    c->radius = 10;
    c->color = {0, 0, 1, 1};
    n->setActive(true);
    step();
    Picture* p = shownPicture(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width(), 10);
    EXPECT_EQ(p->height(), 10);
    const Color32 blue(0, 0, 255, 255), clear(0, 0, 0, 0);
    struct Px {
        int x, y;
        Color32 expected;
    };
    const std::vector<Px> pixels = {
        {5, 5, blue}, {8, 5, blue}, {5, 2, blue},   // inside
        {9, 5, clear}, {5, 1, clear}, {1, 5, clear},  // distance exactly 4 = 0.4 × 10
        {0, 0, clear}, {9, 9, clear}, {0, 9, clear}, {9, 0, clear},
        {8, 8, clear},  // distance 4.24
        {7, 8, blue},   // distance 3.61
    };
    for (const Px& px : pixels) {
        SCOPED_TRACE("pixel " + std::to_string(px.x) + "," + std::to_string(px.y));
        EXPECT_EQ(p->getPixel32(px.x, px.y), px.expected);
    }
    // A colour change repaints the same picture and keeps the disc.
    c->color = {1, 1, 0, 1};
    step();
    EXPECT_EQ(shownPicture(n), p);
    EXPECT_EQ(p->getPixel32(5, 5), Color32(255, 255, 0, 255));
    EXPECT_EQ(p->getPixel32(0, 0), clear);
}

// The component writes to the camera when its colour changes, not on every frame. Activation
// writes at once and the first frame writes again; after that, a background set by other code
// stays until the colour changes.
TEST_F(ProceduralTest, CameraBackgroundFollowsTheColour) {
    Node* n = makeNode("Background");
    n->setActive(false);
    auto* bg = n->add<VelCameraBackgroundColor>();
    bg->color = {0.2f, 0.4f, 0.6f, 1};
    n->setActive(true);
    EXPECT_EQ(camera->background, Color(0.2f, 0.4f, 0.6f, 1));
    camera->background = Color::black();
    step();  // the frame step sees a change against its last value too
    EXPECT_EQ(camera->background, Color(0.2f, 0.4f, 0.6f, 1));
    camera->background = Color::black();
    step();
    EXPECT_EQ(camera->background, Color::black());
    bg->color = Color::white();
    step();
    EXPECT_EQ(camera->background, Color::white());
}

TEST_F(ProceduralTest, SpriteInstanceMirrorsTheSource) {
    Node* src = makeBlock("Source", {});
    Node* copy = makeNode("Copy");
    copy->add<SpriteRenderer>();
    copy->add<VelSpriteInstance>()->source = src->get<SpriteRenderer>();
    step();
    EXPECT_EQ(copy->get<SpriteRenderer>()->sprite, src->get<SpriteRenderer>()->sprite);
    src->get<SpriteRenderer>()->setSprite(block({2, 2}));
    step();
    EXPECT_EQ(copy->get<SpriteRenderer>()->sprite, src->get<SpriteRenderer>()->sprite);
}

// The defaults go only to a label the component adds itself. The fresh node gets a 50 x 50 layout
// at scale 0.01, so 0.5 world units a side; the labelled node keeps its text and its scale of 1.
TEST_F(ProceduralTest, TextBaseAddsALabelOnlyWhereThereIsNone) {
    Node* fresh = makeNode("Fresh");
    fresh->add<VelTextBase>();
    Node* labelled = makeNode("Labelled");
    labelled->add<TextLabel>()->text = "Mine";
    labelled->add<VelTextBase>();
    step();
    auto* label = fresh->get<TextLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Text");
    EXPECT_EQ(label->fontSize, 40);
    EXPECT_EQ(label->color, Color::red());
    EXPECT_EQ(label->alignment, TextLabel::HAlign::Center);
    EXPECT_EQ(label->verticalAlignment, TextLabel::VAlign::Middle);
    EXPECT_FALSE(label->wrap);
    EXPECT_EQ(fresh->get<LayoutRect>()->size(), Vec2(50, 50));
    EXPECT_NE(fresh->get<Canvas>(), nullptr);
    EXPECT_EQ(fresh->transform.localScale(), Vec3(0.01f, 0.01f, 1));

    EXPECT_EQ(labelled->getAll<TextLabel>().size(), 1u);
    EXPECT_EQ(labelled->get<TextLabel>()->text, "Mine");
    EXPECT_NE(labelled->get<LayoutRect>(), nullptr);
    EXPECT_EQ(labelled->transform.localScale(), Vec3(1, 1, 1));
}

TEST_F(ProceduralTest, GameObjectHelperHidesDestroysAndMoves) {
    Node* n = makeNode("Menu");
    auto* helper = n->add<VelGameObjectHelper>();
    Node* a = n->createChild("A");
    Node* b = n->createChild("B");
    Node* grandchild = a->createChild("A1");
    helper->hideAllChildrenInFirstRow();
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    // The call clears the flag of direct children alone; a grandchild is hidden through its parent
    // but keeps its own flag.
    EXPECT_TRUE(grandchild->activeSelf());
    EXPECT_TRUE(n->activeSelf());
    helper->hideWithAllChildren();
    EXPECT_FALSE(n->activeSelf());

    Node* parent = makeNode("Parent", {1, 2, 3});
    auto* other = parent->add<VelGameObjectHelper>();
    // A Ref to a destroyed node tests false, so these show that the children were destroyed and
    // not merely detached. No frame runs before the check, so destruction must be immediate.
    std::vector<Ref<Node>> kids;
    for (int i = 0; i < 3; ++i) kids.emplace_back(parent->createChild("K" + std::to_string(i)));
    other->destroyAllChildren();
    EXPECT_EQ(parent->childCount(), 0u);
    for (auto& k : kids) EXPECT_FALSE(k);
    other->setLocalX(5);
    other->setLocalY(6);
    EXPECT_EQ(parent->transform.localPosition(), Vec3(5, 6, 3));
}

TEST_F(ProceduralTest, HelpersFireTheirEventsOnTime) {
    Node* n = makeNode("Timers");
    auto* helper = n->add<VelGameObjectHelper>();
    auto* method = n->add<VelMethodHelper>();
    method->methodDuration = 0.5f;
    int started = 0, later = 0, updates = 0, delayed = 0;
    helper->onStartEvent.listeners.push_back([&] { ++started; });
    helper->onStartAfterSecondsEvent.listeners.push_back([&] { ++later; });
    helper->onUpdateEvent.listeners.push_back([&] { ++updates; });
    method->methodDurationEvent.listeners.push_back([&] { ++delayed; });
    // 0.125 is exact in binary, so summed frames carry no rounding error. The 0.5 second delay has
    // not run out three frames after the calls (0.375 s) and has after five (0.625 s).
    engine->setFixedDeltaTime(0.125);
    step();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(updates, 1);
    method->startMethodDuration();
    method->startMethodDuration();  // each call fires once
    step(3);
    EXPECT_EQ(delayed, 0);
    step(2);
    EXPECT_EQ(delayed, 2);
    // This event keeps its default delay: silent after six frames (0.75 s), fired once after ten
    // (1.25 s).
    EXPECT_EQ(later, 0);
    step(4);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(started, 1);
}

}  // namespace

}  // namespace gz::test

namespace gz::test {

namespace {

using ToolkitSceneTest = WidgetFixture;

TEST_F(ToolkitSceneTest, SceneDataSetsFieldsAndWiresBoundCalls) {
    loadScene("toolkit/widgets");
    ASSERT_EQ(scene().name, "toolkit/widgets");
    Node* drag = scene().find("Drag");
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->get<VelDragg>()->getPropertyLimit(), Rect(-3, 0, 0, 0));
    EXPECT_FALSE(drag->get<VelDragg>()->slide);
    Node* corner = scene().find("Corner");
    // The right edge is at 2.7 and the bottom at -5, so the node sits 0.5 inside both. This is
    // read before the test's own first step, so loading the scene must already have anchored it.
    EXPECT_NEAR(corner->transform.localPosition().x, 2.2f, 1e-5f);  // 540 x 1000: W = 5.4
    EXPECT_FLOAT_EQ(corner->transform.localPosition().y, -4.5f);

    step();
    shell->tapWorld({0, 2});
    EXPECT_FALSE(scene().find("Panel/A")->activeSelf());
    EXPECT_FALSE(scene().find("Panel/B")->activeSelf());
    EXPECT_FLOAT_EQ(scene().find("Slider")->get<VelSlider>()->percent, 0.5f);
    EXPECT_FLOAT_EQ(drag->transform.localPosition().x, 5);  // 0.5 × max 10, through the bound call
}

}  // namespace

}  // namespace gz::test
