// Editing a text input at its caret: moving by character, by line and to the line's ends, deleting
// on either side, UTF-8 characters kept whole, and Enter either breaking the line or ending the edit.

#include "platform/render/LayoutRect.h"
#include "platform/render/TextInput.h"
#include "platform/render/TextLabel.h"
#include "support/EngineFixture.h"

namespace gz::test {
namespace {

class TextInputCaret : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        addCamera(5);
        Node* n = makeNode("Field");
        n->transform.setLocalScale({0.01f, 0.01f, 1});
        n->add<LayoutRect>()->setSize({400, 200});
        n->add<TextLabel>();
        field = n->add<TextInput>();
        step();
        field->focus();
    }
    TextInput* field = nullptr;
};

TEST_F(TextInputCaret, KeysMoveAndEditAtTheCaret) {
    struct Case {
        std::string start;
        std::vector<Key> keys;
        std::string typed;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"gęś", {Key::Left}, "x", "gęxś"},
        {"gęś", {Key::Left, Key::Backspace}, "", "gś"},
        {"gęś", {Key::Home, Key::Delete}, "", "ęś"},
        {"ab\ncd", {Key::Up}, "|", "ab|\ncd"},
        {"abc\nd", {Key::Up, Key::End}, "|", "abc|\nd"},
        {"abc\nd", {Key::Home, Key::Up}, "|", "|abc\nd"},  // column 0 of the line above
        {"a\nbcd", {Key::Up, Key::Home, Key::Right, Key::Down}, "|", "a\nb|cd"},
        {"żółw", {Key::Left, Key::Left, Key::Left, Key::Left, Key::Left}, ">", ">żółw"},  // stops at the start
        {"ab", {Key::Right}, "!", "ab!"},                                                 // stops at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        field->setText(c.start);
        for (Key k : c.keys) shell->key(k);
        if (!c.typed.empty()) shell->type(c.typed);
        EXPECT_EQ(field->text, c.result);
    }
}

TEST_F(TextInputCaret, EnterBreaksTheLineAtTheCaretOrEndsTheEdit) {
    field->setText("Cześć");
    shell->key(Key::Left);
    shell->key(Key::Enter);
    EXPECT_EQ(field->text, "Cześ\nć");
    EXPECT_TRUE(field->focused());

    std::string ended;
    field->onEndEdit.listeners.push_back([&](std::string t) { ended = t; });
    field->endEditOnEnter = true;
    shell->key(Key::Enter);
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(field->text, "Cześ\nć");
    EXPECT_EQ(ended, "Cześ\nć");
}

}  // namespace
}  // namespace gz::test
