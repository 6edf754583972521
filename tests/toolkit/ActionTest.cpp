/*
 * Runs timed actions, and the managers that chain them, on an engine stepped by hand, and compares
 * positions, scales and colors with values worked out from the frame count. A frame is 1/8 s, so a
 * duration of 0.25 takes two steps and 0.5 takes four. A test builds nodes, sets fields, starts an
 * action or a manager, steps, then reads the node. A manager picks up its actions by the group
 * name they share, which is why the helpers take that name.
 */
#include <vector>

#include "toolkit/VelActionBase.h"
#include "toolkit/VelActionDestroyOnEnd.h"
#include "toolkit/VelActionManager.h"
#include "toolkit/VelActionManagerSelector.h"
#include "toolkit/VelActionMoveBy.h"
#include "toolkit/VelActionOpacitySprite.h"
#include "toolkit/VelActionScaleTo.h"
#include "toolkit/WidgetFixture.h"

namespace gz::test {

namespace {

// Frames of 1/8 s, exact in binary, so durations end on a known frame.
class ActionTest : public WidgetFixture {
protected:
    // The base SetUp goes first because the frame time is set on the engine it leaves ready.
    void SetUp() override {
        WidgetFixture::SetUp();
        engine->setFixedDeltaTime(0.125);
    }
    // Adds the move without starting it: a manager does that, or the caller through setIsStart on
    // the returned pointer.
    VelActionMoveBy* addMove(Node* n, const std::string& group, Vec3 by, float duration = 0.25f) {
        auto* a = n->add<VelActionMoveBy>();
        a->group = group;
        a->position = by;
        a->duration = duration;
        return a;
    }
    VelActionManager* addManager(Node* n, const std::string& group) {
        auto* m = n->add<VelActionManager>();
        m->group = group;
        return m;
    }
    float x(Node* n) const { return n->transform.position().x; }
};

// Scale 1 to 2 over four frames: two frames give 1 + 1 * 0.25 / 0.5 = 1.5 and four give exactly 2.
// The fifth frame belongs to a second run, which is a quarter done at 1.25.
TEST_F(ActionTest, ScaleToInterpolatesEndsExactlyAndRestartsWhenLeftRunning) {
    Node* n = makeNode("Grow");
    auto* a = n->add<VelActionScaleTo>();
    a->duration = 0.5f;
    a->scale = {2, 2, 1};
    int ends = 0, events = 0;
    a->endActionDelegateFunc += [&] { ++ends; };
    a->endActionEvent.listeners.push_back([&] { ++events; });
    a->setIsStart(true);
    step(2);
    EXPECT_FLOAT_EQ(n->transform.localScale().x, 1.5f);
    EXPECT_FALSE(a->getIsFinish());
    step(2);
    EXPECT_EQ(n->transform.localScale(), Vec3(2, 2, 1));
    EXPECT_TRUE(a->getIsFinish());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(events, 1);
    // Nobody stops it: a new run from the captured start value.
    step();
    EXPECT_FLOAT_EQ(n->transform.localScale().x, 1.25f);
}

// One move costs 2 + 1 = 3 frames. Two moves therefore end at frame 6 with x = 2 and the end event
// fired once, while 12 repeating frames hold four moves, x = 4, and no end event. The start flag
// is cleared at the end of a single run and stays set in a loop.
TEST_F(ActionTest, ManagerChainsMovesOnceOrInALoop) {
    struct Case {
        const char* name;
        bool repeat;
        int frames;
        float x;
        int endEvents;
    };
    // Each action runs two frames; the manager needs one more step to move on.
    const std::vector<Case> cases = {
        {"once: the moves accumulate", false, 6, 2, 1},
        {"once: nothing after the end", false, 20, 2, 1},
        {"repeat: keeps moving right", true, 12, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = makeNode(c.name);
        VelActionManager* m = addManager(n, "walk");
        m->repeat = c.repeat;
        m->start = true;
        addMove(n, "walk", {1, 0, 0});
        addMove(n, "walk", {1, 0, 0});
        int ends = 0;
        m->onEndEvent.listeners.push_back([&] { ++ends; });
        step(c.frames);
        EXPECT_FLOAT_EQ(x(n), c.x);
        EXPECT_EQ(ends, c.endEvents);
        EXPECT_EQ(m->start, c.repeat);
        n->destroy();
        step();
    }
}

// The child's move is read in local space, so the parent's own shift of 1 does not mix into it.
// Twenty frames leave room for the chain of both moves, which needs 2 + 1 + 1 + 1 = 5.
TEST_F(ActionTest, ManagerCollectsItsGroupFromItsNodeOrSubtree) {
    for (bool onlyParent : {true, false}) {
        SCOPED_TRACE(onlyParent ? "own node only" : "subtree");
        Node* parent = makeNode("Parent");
        Node* child = parent->createChild("Child");
        VelActionManager* m = addManager(parent, "a");
        m->onlyParentActions = onlyParent;
        m->start = true;
        addMove(parent, "a", {1, 0, 0});
        addMove(parent, "b", {0, 5, 0});  // another group
        addMove(child, "a", {0, 0, 3}, 0.125f)->isLocalPosition = true;
        step(20);
        EXPECT_FLOAT_EQ(parent->transform.position().x, 1);
        EXPECT_FLOAT_EQ(parent->transform.position().y, 0);
        EXPECT_FLOAT_EQ(child->transform.localPosition().z, onlyParent ? 0.0f : 3.0f);
        parent->destroy();
        step();
    }
}

// The move covers 2 units in four frames, so the stop after two leaves x at 1. The second run
// applies the whole 2 again from there, not the missing half, and ends at 3.
TEST_F(ActionTest, ForceStopLeavesTheNodeAndAFreshStartRunsAgainFromThere) {
    Node* n = makeNode("Stopper");
    VelActionManager* m = addManager(n, "g");
    VelActionMoveBy* move = addMove(n, "g", {2, 0, 0}, 0.5f);
    m->setStart(true);
    step(2);
    EXPECT_FLOAT_EQ(x(n), 1);
    m->forceStop();
    EXPECT_FALSE(move->getIsStart());
    step(4);
    EXPECT_FLOAT_EQ(x(n), 1);
    EXPECT_EQ(m->getCurrentActionIndex(), 0);
    m->setStart(true);
    step(10);
    EXPECT_FLOAT_EQ(x(n), 3);
}

// Both moves advance 0.5 a frame: 2 units in four frames and 4 units in eight. The five paused
// frames must not count as elapsed time, so the first frame after them adds just one more 0.5.
TEST_F(ActionTest, PauseFreezesEveryActionAndResumesWithoutAJump) {
    Node* a = makeNode("A");
    Node* b = makeNode("B");
    addMove(a, "", {2, 0, 0}, 0.5f)->setIsStart(true);
    addMove(b, "", {0, 4, 0}, 1)->setIsStart(true);
    step();
    EXPECT_FLOAT_EQ(x(a), 0.5f);
    VelActionBase::pause = true;
    step(5);
    EXPECT_FLOAT_EQ(x(a), 0.5f);
    EXPECT_FLOAT_EQ(b->transform.position().y, 0.5f);
    // The flag is static and outlives the nodes. EXPECT checks do not leave the test, so this line
    // is reached even when one of them fails.
    VelActionBase::pause = false;
    step();
    EXPECT_FLOAT_EQ(x(a), 1);
    EXPECT_FLOAT_EQ(b->transform.position().y, 1);
}

// Three children hold managers, two of them in the group "intro". An unknown group name moves
// nothing, and the later call moves the "intro" nodes while "outro" stays at 0.
TEST_F(ActionTest, SelectorStartsOnlyManagersOfTheNamedGroup) {
    Node* root = makeNode("Root");
    auto* selector = root->add<VelActionManagerSelector>();
    selector->alsoChildren = true;
    Node* left = root->createChild("Left");
    Node* right = root->createChild("Right");
    addManager(left, "intro");
    addMove(left, "intro", {1, 0, 0});
    addManager(right, "outro");
    addMove(right, "outro", {1, 0, 0});
    // A manager hidden when the selector caches is still among its managers once shown.
    Node* later = root->createChild("Later");
    addManager(later, "intro");
    addMove(later, "intro", {1, 0, 0});
    later->setActive(false);
    // Bound to something that fires before the selector's first frame.
    selector->startManager("nobody");
    step(10);
    EXPECT_FLOAT_EQ(x(left), 0);
    EXPECT_FLOAT_EQ(x(right), 0);
    later->setActive(true);
    selector->startManager("intro");
    step(10);
    EXPECT_FLOAT_EQ(x(left), 1);
    EXPECT_FLOAT_EQ(x(right), 0);
    EXPECT_FLOAT_EQ(x(later), 1);
}

// The start field is never set here: activating the node is what sets the manager off, after three
// inactive frames without movement.
TEST_F(ActionTest, StartOnEnableRunsEachTimeTheManagerIsActivated) {
    Node* n = makeNode("Enabled");
    n->setActive(false);
    VelActionManager* m = addManager(n, "pop");
    m->startOnEnable = true;
    addMove(n, "pop", {1, 0, 0});
    step(3);
    EXPECT_FLOAT_EQ(x(n), 0);
    n->setActive(true);
    step(10);
    EXPECT_FLOAT_EQ(x(n), 1);
}

// Both actions last two frames. The red tint is replaced by white at once, with alpha 0.5 halfway
// and 0 at the end.
TEST_F(ActionTest, OpacityWritesWhiteAndDestroyOnEndRemovesTheNode) {
    Node* fade = makeNode("Fade");
    auto* r = fade->add<SpriteRenderer>();
    r->setColor({1, 0, 0, 1});
    auto* opacity = fade->add<VelActionOpacitySprite>();
    opacity->duration = 0.25f;
    opacity->opacity = 0;
    opacity->setIsStart(true);
    step();
    EXPECT_EQ(r->color, Color(1, 1, 1, 0.5f));
    step();
    EXPECT_EQ(r->color, Color(1, 1, 1, 0));

    // This handle tests false once the node is gone, so the test can ask about the node after its
    // destruction without touching a dead pointer.
    Ref<Node> doomed(makeNode("Doomed"));
    auto* destroy = doomed->add<VelActionDestroyOnEnd>();
    destroy->duration = 0.25f;
    destroy->setIsStart(true);
    step();
    EXPECT_TRUE(doomed);
    step();
    EXPECT_FALSE(doomed);
}

}  // namespace

}  // namespace gz::test
