// The keyboard's focus ring over a screen's controls: reading order, presses by Enter and Space that
// arrive as taps, and pop-ups that take the ring and give it back.

#include <gtest/gtest.h>

#include "platform/input/BoxCollider.h"
#include "support/EngineFixture.h"
#include "toolkit/VelButton.h"
#include "toolkit/VelKeyboardFocus.h"

namespace gz::test {
namespace {

class PressLog : public Component {
public:
    static inline std::vector<std::string> presses;
    void onPressEnd() override { presses.push_back(nodeName()); }
};

class KeyboardFocus : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        addCamera(5);
        PressLog::presses.clear();
        VelKeyboardFocus::install(*engine);
    }
    Node* button(const std::string& name, const Vec3& at) {
        Node* n = makeNode(name, at);
        n->add<BoxCollider>()->size = {1, 0.5f};
        n->add<VelButton>();
        n->add<PressLog>();
        return n;
    }
    std::string focused() {
        Node* n = VelKeyboardFocus::current()->focused();
        return n ? n->name : "";
    }
    std::vector<std::string> tabThrough(int tabs, bool back = false) {
        std::vector<std::string> seen;
        for (int i = 0; i < tabs; ++i) {
            if (back) shell->input().keyPress(Key::Shift);
            shell->key(Key::Tab);
            if (back) shell->input().keyRelease(Key::Shift);
            seen.push_back(focused());
        }
        return seen;
    }
};

}  // namespace

TEST_F(KeyboardFocus, TabGoesInReadingOrderAndEnterOrSpacePressesLikeATap) {
    // Built out of order: a lower row first, then the top row right to left, its right one a little lower.
    button("Bottom", {0, -2, 0});
    button("TopRight", {1.5f, 2.9f, 0});
    button("TopLeft", {-1.5f, 3, 0});
    Node* hidden = button("Hidden", {0, 0, 0});
    hidden->setActive(false);
    step();
    EXPECT_EQ(focused(), "") << "no ring before the keyboard is used";
    EXPECT_EQ(tabThrough(4), (std::vector<std::string>{"TopLeft", "TopRight", "Bottom", "TopLeft"}));
    EXPECT_EQ(tabThrough(2, true), (std::vector<std::string>{"Bottom", "TopRight"}));
    ASSERT_TRUE(engine->focusRing());
    EXPECT_TRUE(engine->focusRing()->contains(shell->worldToScreen({1.5f, 2.9f})));

    shell->key(Key::Enter);
    step(2);
    shell->key(Key::Space);
    step(2);
    EXPECT_EQ(PressLog::presses, (std::vector<std::string>{"TopRight", "TopRight"}));
}

TEST_F(KeyboardFocus, APopUpTakesTheRingAndHandsItBackWhenItCloses) {
    button("Under", {0, 1, 0});
    button("Other", {0, -1, 0});
    tabThrough(2);
    ASSERT_EQ(focused(), "Other");

    // A pop-up: a catcher over the whole screen, its own button in front.
    Node* popup = makeNode("PopUp", {0, 0, -1});
    popup->add<BoxCollider>()->size = {20, 20};
    Node* ok = popup->createChild("Ok");
    ok->transform.setLocalPosition({0, -3, -1});
    ok->add<BoxCollider>()->size = {1, 0.5f};
    ok->add<VelButton>();
    ok->add<PressLog>();
    step();
    EXPECT_EQ(focused(), "Ok") << "the pop-up takes the ring";
    EXPECT_EQ(tabThrough(2), (std::vector<std::string>{"Ok", "Ok"})) << "what lies under the catcher is out of reach";
    shell->key(Key::Enter);
    step(2);
    EXPECT_EQ(PressLog::presses, std::vector<std::string>{"Ok"});

    popup->destroy();
    step(2);
    EXPECT_EQ(focused(), "Under") << "the ring comes back at the screen's first control";
}

}  // namespace gz::test
