// The frame phase when hooks change the tree, timed routines across deactivation, and resources
// destroyed in the middle of a frame.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/render/Picture.h"
#include "support/EngineFixture.h"

namespace gz::test {
namespace {

// Counts its onFrame calls and runs an optional action in each.
class Ticker : public Component {
public:
    static std::map<std::string, int>& counts() {
        static std::map<std::string, int> c;
        return c;
    }
    std::function<void(Ticker&)> action;
    void onFrame() override {
        ++counts()[nodeName()];
        if (action) action(*this);
    }
};

class FrameLoop : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Ticker::counts().clear();
    }
    Ticker* ticker(Node* n, std::function<void(Ticker&)> action = {}) {
        auto* t = n->add<Ticker>();
        t->action = std::move(action);
        return t;
    }
    int count(const std::string& name) { return Ticker::counts()[name]; }
};

}  // namespace

TEST_F(FrameLoop, EveryActiveComponentRunsOncePerFrameWhateverHooksDoToTheTree) {
    struct Case {
        const char* what;
        std::function<void(Node& r, Node& a, Node& b, Node& c)> fromA;  // what A's first onFrame does
    };
    const Case cases[] = {
        {"A moves itself to the scene root", [](Node&, Node& a, Node&, Node&) { a.setParent(nullptr); }},
        {"A moves itself behind C", [](Node&, Node& a, Node&, Node&) { a.setSiblingIndex(2); }},
        {"A moves B to the scene root", [](Node&, Node&, Node& b, Node&) { b.setParent(nullptr); }},
        {"A puts C first", [](Node&, Node&, Node&, Node& c) { c.setSiblingIndex(0); }},
        {"A moves C under itself", [](Node&, Node& a, Node&, Node& c) { c.setParent(&a); }},
        {"A turns itself off and on again", [](Node&, Node& a, Node&, Node&) { a.setActive(false), a.setActive(true); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ticker::counts().clear();
        Node* r = makeNode("R");
        Node* a = r->createChild("A");
        Node* b = r->createChild("B");
        Node* cc = r->createChild("C");
        step();  // all three start; no hooks yet
        Ticker::counts().clear();
        bool done = false;
        ticker(a, [&, r, a, b, cc](Ticker&) {
            if (!done) c.fromA(*r, *a, *b, *cc);
            done = true;
        });
        ticker(b);
        ticker(cc);
        step(3);  // started in the first of these
        EXPECT_EQ(count("A"), 3);
        EXPECT_EQ(count("B"), 3);
        EXPECT_EQ(count("C"), 3);
        r->destroy();
        if (a->parent() != r) a->destroy();
        if (b->parent() != r) b->destroy();
        step();
    }
}

TEST_F(FrameLoop, NodesAddedByAHookStartNextFrameAndDestroyedOnesStopAtOnce) {
    Node* r = makeNode("R");
    Node* maker = r->createChild("Maker");
    Node* victim = r->createChild("Victim");
    ticker(victim);
    ticker(maker, [r](Ticker& self) {
        if (r->findChild("New")) return;
        Node* fresh = r->createChild("New");
        fresh->add<Ticker>();
        self.node()->parent()->findChild("Victim")->destroy();
    });
    step();  // Maker adds New and destroys Victim, which comes later in tree order
    EXPECT_EQ(count("Maker"), 1);
    EXPECT_EQ(count("Victim"), 0);
    EXPECT_EQ(count("New"), 0);
    step();  // New starts this frame
    EXPECT_EQ(count("New"), 1);
    (void)victim;
}

TEST_F(FrameLoop, RoutinesEndOnDeactivationEvenWhenReactivatedInTheSameFrame) {
    struct Case {
        const char* what;
        std::function<void(Node&)> toggle;
        int expected;  // runs of a routine due every frame, over 5 frames
    };
    Node* parentNode = nullptr;
    const Case cases[] = {
        {"untouched", [](Node&) {}, 5},
        {"off and on again", [](Node& n) { n.setActive(false), n.setActive(true); }, 0},
        {"parent off and on again",
         [&](Node&) { parentNode->setActive(false), parentNode->setActive(true); }, 0},
        {"moved under an inactive parent and back",
         [&](Node& n) {
             Node* off = makeNode("Off");
             off->setActive(false);
             n.setParent(off);
             n.setParent(parentNode);
             off->destroy();
         },
         0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        parentNode = makeNode("P");
        Node* n = parentNode->createChild("N");
        Ticker* t = ticker(n);
        int runs = 0;
        engine->routines().repeat(t, 0, [&] { return ++runs, false; });
        c.toggle(*n);
        step(5);
        EXPECT_EQ(runs, c.expected);
        engine->routines().stopAll(t);
        parentNode->destroy();
        step();
    }
}

TEST_F(FrameLoop, ADestroyedResourceStaysReadableToTheEndOfTheFrame) {
    Ref<Picture> ref = Picture::create(8, 8);
    Picture* raw = ref.get();
    size_t before = Resources::liveCount();
    raw->destroy();
    // References read none and the registry no longer counts it, but the object is still there.
    EXPECT_FALSE(ref);
    EXPECT_EQ(Resources::liveCount(), before - 1);
    EXPECT_TRUE(raw->isDestroyed());
    EXPECT_EQ(raw->width(), 8);
    Resources::sweep();  // a sweep in the middle of the frame does not reclaim it either
    EXPECT_EQ(raw->width(), 8);
    EXPECT_EQ(Resources::destroyedWaiting(), 1u);
    step();
    EXPECT_EQ(Resources::destroyedWaiting(), 0u);
}

TEST(RefAccess, ReachingThroughAnEmptyRefAssertsInDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are compiled out of this build";
#else
    Ref<Picture> empty;
    EXPECT_DEATH((void)empty->width(), "empty Ref");
#endif
}

}  // namespace gz::test
