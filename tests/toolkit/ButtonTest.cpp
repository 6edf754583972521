/*
 * Presses, drags and releases a simulated pointer over buttons and touch relays, and checks
 * clicks, scales, tints, sprites and callback order. Positions are world coordinates, and a step
 * after each pointer change lets the components react before the next check. VelButton and the
 * older Button get separate tests because they respond differently: the first always grows when
 * pressed, the second swaps its sprite if it has a selected one. The relay tests cover the layer
 * that turns pointer hooks into bound events and code callbacks.
 */
#include <vector>

#include "platform/render/TextLabel.h"
#include "toolkit/Button.h"
#include "toolkit/VelButton.h"
#include "toolkit/VelDelegateTouch.h"
#include "toolkit/WidgetFixture.h"

namespace gz::test {

namespace {

using ButtonTest = WidgetFixture;

// The nodes under test stand at the origin, so this point hits them.
constexpr Vec2 kOn{0, 0};
constexpr Vec2 kOff{3, 0};  // empty space

// A click needs both the press and the release over the button. What happens between does not
// matter: sliding off and back still clicks, while a press that began in empty space does not,
// even when released over the button.
TEST_F(ButtonTest, VelButtonClicksOnlyWhenReleasedOverIt) {
    struct Case {
        const char* name;
        bool enabled;
        Vec2 pressAt;
        std::vector<Vec2> path;
        int clicks;
    };
    const std::vector<Case> cases = {
        {"press and release over", true, kOn, {}, 1},
        {"slide off, release", true, kOn, {kOff}, 0},
        {"slide off and back, release", true, kOn, {kOff, {0.1f, 0}}, 1},
        {"press elsewhere, slide on, release", true, kOff, {kOn}, 0},
        {"disabled", false, kOn, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = makeNode(c.name, {0, 0, 0});
        n->transform.setLocalScale({2, 2, 1});
        n->add<SpriteRenderer>()->setSprite(block({0.5f, 0.5f}));  // 1 x 1 on screen
        auto* button = n->add<VelButton>();
        button->isEnabled = c.enabled;
        int clicks = 0;
        button->activateDelegate.listeners.push_back([&] { ++clicks; });
        step();

        press(c.pressAt);
        step();
        // The exact comparison works because the table holds copies of the same constants. 2.2 is
        // the node's own scale of 2 grown by a tenth, so the growth builds on the scale the node
        // had, not on 1.
        const bool pressedHere = c.enabled && c.pressAt == kOn;
        EXPECT_FLOAT_EQ(n->transform.localScale().x, pressedHere ? 2.2f : 2.0f);
        // Follows the pointer so that the release happens where it last was. With an empty path
        // that is the press point.
        Vec2 last = c.pressAt;
        for (const Vec2& p : c.path) {
            moveTo(p);
            step();
            last = p;
        }
        release(last);
        step();
        EXPECT_EQ(clicks, c.clicks);
        // Back to exactly the starting scale, whichever way the press ended, so repeated presses
        // cannot add up.
        EXPECT_EQ(n->transform.localScale(), Vec3(2, 2, 1));
        // The listener holds a reference to this pass's counter, so the button is destroyed, and a
        // frame run, before the counter goes out of scope.
        n->destroy();
        step();
    }
}

// The two axes have different factors, which shows that each is applied on its own and that z
// keeps its 1. Leaving the button restores the scale during the press, and coming back grows it
// again without a new press.
TEST_F(ButtonTest, VelButtonScaleFollowsThePointerWhileHeld) {
    Node* n = makeNode("Grow");
    n->add<SpriteRenderer>()->setSprite(block({1, 1}));
    n->add<VelButton>()->selectedScale = {1.5f, 1.25f};
    step();
    press(kOn);
    step();
    EXPECT_EQ(n->transform.localScale(), Vec3(1.5f, 1.25f, 1));
    moveTo(kOff);
    step();
    EXPECT_EQ(n->transform.localScale(), Vec3(1, 1, 1));
    moveTo(kOn);
    step();
    EXPECT_EQ(n->transform.localScale(), Vec3(1.5f, 1.25f, 1));
    release(kOn);
    step();
}

// Sprites lose their tint to white at half alpha, while the label keeps its blue and changes alpha
// alone. The nodes sit at different depths, down to a caption under the icon, so the walk has to
// reach past direct children.
TEST_F(ButtonTest, DisabledLookCoversTheSubtreeAndResetsTints) {
    Node* n = makeNode("Dim");
    n->add<SpriteRenderer>()->setSprite(block({1, 1}));
    auto* button = n->add<VelButton>();
    Node* icon = n->createChild("Icon");
    auto* iconRenderer = icon->add<SpriteRenderer>();
    iconRenderer->setSprite(block({0.5f, 0.5f}));
    iconRenderer->setColor({1, 0, 0, 1});
    Node* caption = icon->createChild("Caption");
    auto* label = caption->add<TextLabel>();
    label->text = "Go";
    label->color = {0, 0, 1, 1};
    // A hidden badge is dimmed with the rest, so it does not appear at full strength when shown.
    Node* badge = n->createChild("Badge");
    auto* badgeRenderer = badge->add<SpriteRenderer>();
    badge->setActive(false);
    step();
    // The same pixel is read again after disabling, so the test also proves that the dimming
    // reaches the rendered frame and not just the color fields.
    Color32 enabledPixel = shell->grabFrame()->getPixel32(270 + 40, 500);

    button->setIsEnable(false);
    step();
    EXPECT_EQ(n->get<SpriteRenderer>()->color, Color(1, 1, 1, 0.5f));
    EXPECT_EQ(iconRenderer->color, Color(1, 1, 1, 0.5f));
    EXPECT_EQ(label->color, Color(0, 0, 1, 0.5f));
    EXPECT_EQ(badgeRenderer->color, Color(1, 1, 1, 0.5f));
    Color32 disabledPixel = shell->grabFrame()->getPixel32(270 + 40, 500);
    EXPECT_LT(disabledPixel.r, enabledPixel.r);

    // A disabled button refuses presses.
    shell->tap(screen(kOn));
    EXPECT_EQ(n->transform.localScale(), Vec3(1, 1, 1));

    // Steady state: nothing is rewritten, so a tint set now stays.
    iconRenderer->setColor({0, 1, 0, 0.5f});
    step();
    EXPECT_EQ(iconRenderer->color, Color(0, 1, 0, 0.5f));

    // Set on the field without the setter: the next frame still notices the change and restores
    // the look.
    button->isEnabled = true;
    step();
    EXPECT_EQ(n->get<SpriteRenderer>()->color, Color::white());
    // White, neither the first red nor the green set meanwhile: earlier tints are not remembered.
    EXPECT_EQ(iconRenderer->color, Color::white());
    EXPECT_EQ(label->color, Color(0, 0, 1, 1));
}

// A collider the button made follows the sprite from 1 x 1 to 2 x 0.5. One supplied by the user
// keeps its 3 x 3 whatever the sprite does.
TEST_F(ButtonTest, VelButtonRefitsItsColliderWhenTheSpriteChanges) {
    for (bool byUser : {false, true}) {
        SCOPED_TRACE(byUser ? "collider by user" : "collider by button");
        Node* n = makeNode("Refit");
        n->add<SpriteRenderer>()->setSprite(block({1, 1}));
        if (byUser) n->add<BoxCollider>()->size = {3, 3};
        n->add<VelButton>()->colliderByUser = byUser;
        step();
        n->get<SpriteRenderer>()->setSprite(block({2, 0.5f}));
        step();
        ASSERT_NE(n->get<BoxCollider>(), nullptr);
        // The existing collider is resized. A second one added beside it would leave the old hit
        // area in place.
        EXPECT_EQ(n->getAll<BoxCollider>().size(), 1u);
        EXPECT_EQ(n->get<BoxCollider>()->size, byUser ? Vec2(3, 3) : Vec2(2, 0.5f));
        n->destroy();
        step();
    }
}

class OldButtonTest : public WidgetFixture {
protected:
    // The block supplies the sprite renderer and collider that the button needs. The node's scale
    // of 2 is set before the first frame, so the button takes it as the base for its own scales.
    Button* makeButton(const std::string& name, Vec3 position, bool withSelectedSprite) {
        Node* n = makeBlock(name, position);
        n->transform.setLocalScale({2, 2, 1});
        auto* b = n->add<Button>();
        if (withSelectedSprite) b->selectedSprite = block({0.5f, 0.5f});
        return b;
    }
};

// Without a selected sprite both scales multiply the base of 2: 2 * 0.5 = 1 at rest and 2 * 1.1 =
// 2.2 when pressed. The pressed scale does not build on the resting one, which would give 1.1.
// With a selected sprite the scale stays 2 throughout, although normalScale is set.
TEST_F(OldButtonTest, SelectedSpriteSwapsElseTheButtonGrows) {
    for (bool swap : {true, false}) {
        SCOPED_TRACE(swap ? "sprite swap" : "grow");
        Button* b = makeButton("B", {}, swap);
        b->normalScale = {0.5f, 0.5f};
        auto* r = b->node()->get<SpriteRenderer>();
        Ref<Sprite> normal = r->sprite;
        step();
        EXPECT_EQ(b->node()->transform.localScale(), swap ? Vec3(2, 2, 1) : Vec3(1, 1, 1));

        press(kOn);
        step();
        EXPECT_TRUE(b->getSelected());
        // This flag is static, shared by the buttons, and must drop again on release.
        EXPECT_TRUE(Button::isClickOnButton);
        if (swap) {
            EXPECT_EQ(r->sprite, b->selectedSprite);
            EXPECT_EQ(b->node()->transform.localScale(), Vec3(2, 2, 1));
        } else {
            EXPECT_EQ(r->sprite, normal);
            EXPECT_EQ(b->node()->transform.localScale(), Vec3(2.2f, 2.2f, 1));
        }
        release(kOn);
        step();
        EXPECT_FALSE(b->getSelected());
        EXPECT_FALSE(Button::isClickOnButton);
        EXPECT_EQ(r->sprite, normal);
        b->node()->destroy();
        step();
    }
}

// The flag read by polling code is up in the frame of the release and down in the next, while the
// event and the function each run once. The function also receives the button's node.
TEST_F(OldButtonTest, ClickRaisesAOneFramePulseAndCallsBack) {
    Button* b = makeButton("Pulse", {}, false);
    int events = 0;
    std::vector<Node*> called;
    b->OnActivate.listeners.push_back([&] { ++events; });
    b->activateFunction += [&](Node* n) { called.push_back(n); };
    step();
    press(kOn);
    step();
    EXPECT_FALSE(b->getActivate());
    release(kOn);
    step();
    EXPECT_EQ(events, 1);
    ASSERT_EQ(called.size(), 1u);
    EXPECT_EQ(called[0], b->node());
    EXPECT_TRUE(b->getActivate());
    step();
    EXPECT_FALSE(b->getActivate());
    EXPECT_EQ(events, 1);
}

// Three gestures on one button. The selection depends on what lies under the pointer: the button
// itself selects, empty space deselects, another collider leaves the state alone. The click
// depends only on the release point of a press that began on the button.
TEST_F(OldButtonTest, SelectionFollowsThePointerWhileGrabbed) {
    Button* b = makeButton("Held", {}, false);
    makeBlock("Other", {3, 3, 0});
    int clicks = 0;
    b->OnActivate.listeners.push_back([&] { ++clicks; });
    step();

    press(kOn);
    step();
    moveTo(kOff);  // empty space deselects
    step();
    EXPECT_FALSE(b->getSelected());
    moveTo({3, 3});  // another collider keeps what it had
    step();
    EXPECT_FALSE(b->getSelected());
    moveTo({0.2f, 0});
    step();
    EXPECT_TRUE(b->getSelected());
    moveTo({3, 3});
    step();
    EXPECT_TRUE(b->getSelected());
    release({3, 3});  // released over the other collider: no click
    step();
    EXPECT_EQ(clicks, 0);
    // The other collider kept the selection during the drag, so it is the release that clears it.
    EXPECT_FALSE(b->getSelected());

    // Dragged onto empty space and released there: no click either.
    press(kOn);
    step();
    moveTo(kOff);
    step();
    release(kOff);
    step();
    EXPECT_EQ(clicks, 0);

    // A press that begins elsewhere never grabs it.
    press({3, 3});
    step();
    moveTo(kOn);
    step();
    EXPECT_FALSE(b->getSelected());
    release(kOn);
    step();
    EXPECT_EQ(clicks, 0);
}

// No frame is stepped between the setter and the color check, so this button must change its tint
// inside the setter. The tap likewise delivers press and release before it returns, and the count
// can be read directly.
TEST_F(OldButtonTest, DisabledButtonIsDimmedAndIgnoresThePointer) {
    Button* b = makeButton("Off", {}, false);
    int clicks = 0;
    b->OnActivate.listeners.push_back([&] { ++clicks; });
    step();
    b->setIsEnabled(false);
    EXPECT_EQ(b->node()->get<SpriteRenderer>()->color, Color(1, 1, 1, 0.5f));
    shell->tap(screen(kOn));
    EXPECT_EQ(clicks, 0);
    b->setIsEnabled(true);
    EXPECT_EQ(b->node()->get<SpriteRenderer>()->color, Color::white());
    shell->tap(screen(kOn));
    EXPECT_EQ(clicks, 1);
}

// A button on an empty node must survive its first frame and report each missing part once, with
// the node's name.
TEST_F(OldButtonTest, MissingPartsAreLogged) {
    makeNode("Bare")->add<Button>();
    step();
    EXPECT_EQ(Log::count("Button: no sprite renderer on Bare"), 1u);
    EXPECT_EQ(Log::count("Button: no box collider on Bare"), 1u);
}

using RelayTest = WidgetFixture;

TEST_F(RelayTest, BoundEventsRunBeforeChainedCodeCallbacks) {
    Node* n = makeBlock("Pad", {});
    auto* relay = n->add<VelDelegateTouch>();
    // Holds references, so writing through the table changes the relay's own slots.
    struct Slot {
        const char* name;
        BoundEvent& event;
        VelDelegateTouch::MouseDelegate& code;
    };
    std::vector<Slot> slots = {{"down", relay->onMouseDownEvent, relay->onMouseDownDelegate},
                               {"drag", relay->onMouseDragEvent, relay->onMouseDragDelegate},
                               {"up", relay->onMouseUpEvent, relay->onMouseUpDelegate},
                               {"enter", relay->onMouseEnterEvent, relay->onMouseEnterDelegate},
                               {"exit", relay->onMouseExitEvent, relay->onMouseExitDelegate}};
    for (Slot& s : slots) {
        std::string name = s.name;
        ASSERT_TRUE(s.event.addCall(recorder(name + " event"), "hit"));
        // The name is captured by copy because the callback runs long after this pass of the loop
        // has ended. This first assignment must leave no trace in the calls.
        s.code = [this, name] { calls.push_back(name + " replaced"); };
        // Assigning replaces; adding keeps what is there.
        s.code = [this, name] { calls.push_back(name + " code 1"); };
        s.code += [this, name] { calls.push_back(name + " code 2"); };
    }
    step();
    moveTo({0, 0});
    step();
    press({0, 0});
    step();
    moveTo({0.1f, 0});
    step();
    release({0.1f, 0});
    step();
    moveTo(kOff);
    step();
    // The whole list is compared, so it also proves that each hook fires once: drag comes from the
    // one move made while pressed, not from the moves before the press or after the release.
    const std::vector<std::string> expected = {
        "enter event", "enter code 1", "enter code 2", "down event", "down code 1", "down code 2",
        "drag event",  "drag code 1",  "drag code 2",  "up event",   "up code 1",   "up code 2",
        "exit event",  "exit code 1",  "exit code 2"};
    EXPECT_EQ(calls, expected);
}

TEST_F(RelayTest, EmptySlotsAreSkippedAndPressBeginCanBeCalledDirectly) {
    auto* relay = makeNode("Workspace")->add<VelDelegateTouch>();
    relay->onPressBegin();  // nothing wired: nothing happens
    int n = 0;
    relay->onMouseDownDelegate += [&] { ++n; };
    relay->onPressBegin();
    EXPECT_EQ(n, 1);
    // Assigning null empties the slot, and calling the relay afterwards is as harmless as with a
    // slot never filled.
    relay->onMouseDownDelegate = nullptr;
    relay->onPressBegin();
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(relay->onMouseDownDelegate.empty());
}

}  // namespace

}  // namespace gz::test
