// Hook order, references after destruction, copies, reparenting and timed routines.

#include <gtest/gtest.h>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Instantiate.h"
#include "support/EngineFixture.h"

namespace gz::test {
namespace {

std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Writes every hook it receives as "label:hook".
class Recorder : public Component {
public:
    std::string label = "r";
    Ref<Node> target;
    Ref<Recorder> peer;
    BoundEvent fired;
    int notReflected = 7;

    static void describe(TypeInfo<Recorder>& t) {
        t.field("label", &Recorder::label)
            .field("target", &Recorder::target)
            .field("peer", &Recorder::peer)
            .field("fired", &Recorder::fired)
            .method("ping", &Recorder::ping);
    }
    void ping() { note("ping"); }
    void note(const char* hook) { journal().push_back(label + ":" + hook); }
    void onCreate() override { note("create"); }
    void onStart() override { note("start"); }
    void onActivate() override { note("activate"); }
    void onDeactivate() override { note("deactivate"); }
    void onFrame() override { note("frame"); }
    void onPressBegin() override { note("press"); }
    void onPressDrag() override { note("drag"); }
    void onPressEnd() override { note("end"); }
    void onPointerEnter() override { note("enter"); }
    void onPointerExit() override { note("exit"); }
};

// On start, adds a recorder to its own node and activates `wake`: both must start this same phase.
class Starter : public Component {
public:
    Ref<Node> wake;
    void onStart() override {
        journal().push_back("starter:start");
        node()->add<Recorder>()->label = "added";
        if (wake) wake->setActive(true);
    }
    void onFrame() override { journal().push_back("starter:frame"); }
};

class Lifecycle : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        TypeRegistry::global().add<Recorder, Component>("TestRecorder");
        journal().clear();
    }
    std::vector<std::string> take() {
        auto j = journal();
        journal().clear();
        return j;
    }
    Recorder* record(Node* n, const std::string& label) {
        journal().clear();
        auto* r = n->add<Recorder>();
        r->label = label;
        journal().clear();
        return r;
    }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(Lifecycle, HookOrderAcrossSituations) {
    Node* parent = makeNode("Parent");
    Node* child = parent->createChild("Child");

    // Added to an active node: created and activated at once; started before its first frame.
    auto* r = child->add<Recorder>();
    EXPECT_EQ(take(), (Lines{"r:create", "r:activate"}));
    step();
    EXPECT_EQ(take(), (Lines{"r:start", "r:frame"}));

    // Deactivating the parent deactivates the child's components at once; no frames while inactive.
    parent->setActive(false);
    EXPECT_EQ(take(), (Lines{"r:deactivate"}));
    step();
    EXPECT_EQ(take(), Lines{});
    parent->setActive(true);
    EXPECT_EQ(take(), (Lines{"r:activate"}));

    // Disabling and enabling the component itself.
    r->setEnabled(false);
    r->setEnabled(false);
    EXPECT_EQ(take(), (Lines{"r:deactivate"}));
    r->setEnabled(true);
    EXPECT_EQ(take(), (Lines{"r:activate"}));

    // Added to an inactive node: created only; activation and start follow the node.
    Node* off = makeNode("Off");
    off->setActive(false);
    auto* late = off->add<Recorder>();
    late->label = "late";
    EXPECT_EQ(take(), (Lines{"r:create"}));
    step();
    EXPECT_EQ(take(), (Lines{"r:frame"}));
    off->setActive(true);
    EXPECT_EQ(take(), (Lines{"late:activate"}));
    step();
    EXPECT_EQ(take(), (Lines{"late:start", "r:frame", "late:frame"}));
}

TEST_F(Lifecycle, SceneLoadCreatesAllThenActivatesAndSceneChangeDeactivates) {
    loadScene("engine/hooks");
    // onCreate for every component first, then activation (the inactive node gets none), then start.
    EXPECT_EQ(take(), (Lines{"a:create", "b:create", "c:create", "a:activate", "b:activate", "a:start", "b:start",
                             "a:frame", "b:frame"}));
    loadScene("engine/smoke");
    EXPECT_EQ(take(), (Lines{"a:deactivate", "b:deactivate"}));
}

TEST_F(Lifecycle, StartRunsBeforeFirstFrameAndDestroyEndsHooks) {
    Node* a = makeNode("A");
    Recorder* r = record(a, "a");
    step();
    EXPECT_EQ(take(), (Lines{"a:start", "a:frame"}));
    Ref<Recorder> ref(r);
    Ref<Node> nodeRef(a);
    a->destroy();
    // Deactivation is the last hook; references read none at once; look-ups skip it.
    EXPECT_EQ(take(), (Lines{"a:deactivate"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(nodeRef);
    EXPECT_EQ(scene().find("A"), nullptr);
    step();
    EXPECT_EQ(take(), Lines{});
    EXPECT_EQ(scene().roots().size(), 0u);  // reclaimed at the end of the frame
}

TEST_F(Lifecycle, DestroyedComponentIsSkippedByLookupsAtOnce) {
    Node* a = makeNode("A");
    Recorder* r = record(a, "a");
    r->destroy();
    EXPECT_EQ(a->get<Recorder>(), nullptr);
    EXPECT_EQ(a->components().size(), 1u);  // memory goes at the end of the frame
    step();
    EXPECT_EQ(a->components().size(), 0u);
}

TEST_F(Lifecycle, CopyRemapsReferencesIntoTheCopyAndKeepsOthers) {
    Node* outside = makeNode("Outside");
    Node* root = makeNode("Root");
    Node* inner = root->createChild("Inner");
    Recorder* a = record(root, "a");
    Recorder* b = record(inner, "b");
    a->target = Ref<Node>(inner);
    a->peer = Ref<Recorder>(b);
    a->notReflected = 99;
    b->target = Ref<Node>(outside);
    a->fired.addCall(b, "ping");
    root->transform.setLocalPosition({1, 2, 3});

    Node* copy = instantiate(*root, nullptr);
    EXPECT_EQ(take(), (Lines{"a:create", "b:create", "a:activate", "b:activate"}));
    ASSERT_NE(copy, root);
    Node* copyInner = copy->findChild("Inner");
    auto* ca = copy->get<Recorder>();
    auto* cb = copyInner->get<Recorder>();
    EXPECT_EQ(ca->target.get(), copyInner);
    EXPECT_EQ(ca->peer.get(), cb);
    EXPECT_EQ(cb->target.get(), outside);
    EXPECT_EQ(ca->notReflected, 7);  // not a field: starts at its default
    EXPECT_EQ(copy->transform.localPosition(), Vec3(1, 2, 3));
    ca->fired.invoke();
    EXPECT_EQ(take(), (Lines{"b:ping"}));  // the copy's event calls the copy's component
}

TEST_F(Lifecycle, ComponentsStartedByAnotherStartStartInTheSamePhaseBeforeAnyFrame) {
    Node* sleeper = makeNode("Sleeper");
    sleeper->setActive(false);
    record(sleeper, "woken");
    auto* starter = makeNode("Starter")->add<Starter>();
    starter->wake = sleeper;
    journal().clear();
    step();
    // The recorder's label is set after its creation hooks ran, so those carry the default "r".
    EXPECT_EQ(take(), (Lines{"starter:start", "r:create", "r:activate", "woken:activate", "added:start", "woken:start",
                             "woken:frame", "starter:frame", "added:frame"}));
    step();
    EXPECT_EQ(take(), (Lines{"woken:frame", "starter:frame", "added:frame"})) << "each starts once";
}

TEST_F(Lifecycle, ACopyKeepsEachComponentsEnabledFlag) {
    Node* root = makeNode("Root");
    record(root, "on");
    Recorder* off = record(root, "off");
    Recorder* deep = record(root->createChild("Inner"), "deep");
    off->setEnabled(false);
    deep->setEnabled(false);
    journal().clear();

    Node* copy = instantiate(*root, nullptr);
    EXPECT_EQ(take(), (Lines{"on:create", "off:create", "deep:create", "on:activate"}))
        << "disabled copies are created but not activated";
    ASSERT_EQ(copy->getAll<Recorder>().size(), 2u);
    EXPECT_TRUE(copy->getAll<Recorder>()[0]->enabled());
    EXPECT_FALSE(copy->getAll<Recorder>()[1]->enabled());
    EXPECT_FALSE(copy->findChild("Inner")->get<Recorder>()->enabled());
    root->destroy();
    journal().clear();
    step();
    EXPECT_EQ(take(), (Lines{"on:start", "on:frame"})) << "only the enabled copy starts and runs";
}

TEST_F(Lifecycle, KeepWorldReparentingWithRotationAndScale) {
    Node* parent = makeNode("P", {2, 1, 0});
    parent->transform.setLocalAngleZ(90);
    parent->transform.setLocalScale({2, 2, 1});
    Node* n = makeNode("N", {3, 4, 5});
    n->transform.setLocalAngleZ(30);
    n->transform.setLocalScale({4, 6, 1});

    n->setParent(parent, true);
    auto near = [](const Vec3& a, const Vec3& b) { return (a - b).length() < 1e-4f; };
    EXPECT_TRUE(near(n->transform.position(), {3, 4, 5}));
    EXPECT_NEAR(n->transform.rotation().angleZ(), 30, 1e-3);
    EXPECT_TRUE(near(n->transform.lossyScale(), {4, 6, 1}));
    // Local placement in the rotated, scaled parent: (1, 3) offset turned back by 90° and halved.
    EXPECT_TRUE(near(n->transform.localPosition(), {1.5f, -0.5f, 5}));
    EXPECT_NEAR(n->transform.localRotation().angleZ(), -60, 1e-3);

    Node* m = makeNode("M", {3, 4, 5});
    m->setParent(parent, false);
    EXPECT_EQ(m->transform.localPosition(), Vec3(3, 4, 5));
}

TEST_F(Lifecycle, AllZeroRotationActsAsNone) {
    Node* n = makeNode("N", {1, 0, 0});
    n->transform.setLocalRotation({0, 0, 0, 0});
    Node* c = n->createChild("C");
    c->transform.setLocalPosition({1, 0, 0});
    EXPECT_EQ(c->transform.position(), Vec3(2, 0, 0));
}

TEST_F(Lifecycle, RoutineStopsWhenItsNodeIsDeactivated) {
    Node* a = makeNode("A");
    Recorder* r = record(a, "a");
    int waited = 0, repeated = 0;
    engine->routines().wait(r, 0.1f, [&] { ++waited; });
    engine->routines().repeat(r, 0.05f, [&] { return ++repeated == 100; });
    step(4);  // 1/15 s: the repeat ran once, the wait is not due yet
    EXPECT_EQ(waited, 0);
    EXPECT_EQ(repeated, 1);
    a->setActive(false);
    step(20);
    a->setActive(true);
    step(20);
    EXPECT_EQ(waited, 0);
    EXPECT_EQ(repeated, 1);
}

TEST_F(Lifecycle, RepeatRunsAtItsIntervalUntilDone) {
    Node* a = makeNode("A");
    Recorder* r = record(a, "a");
    std::vector<uint64_t> frames;
    engine->routines().repeat(r, 0.1f, [&] {
        frames.push_back(engine->frameCount());
        return frames.size() == 3;
    });
    step(60);
    EXPECT_EQ(frames.size(), 3u);
}

}  // namespace gz::test
