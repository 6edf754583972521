#pragma once
// A text input field: editable UTF-8 text shown through a text label, a placeholder shown while the
// text is empty, keyboard focus (a press inside the field's layout rectangle or `focus()` gives it, a
// press elsewhere takes it away) and a blinking caret at the end of the text. Typing appends any
// UTF-8 text, Backspace removes one character, Enter adds a line feed.

#include <string>

#include "platform/reflect/Events.h"
#include "platform/render/Drawable.h"

namespace gz {

template <class T>
class TypeInfo;
class TextLabel;

class TextInput : public Drawable {
public:
    std::string text;
    Ref<TextLabel> textLabel;     // shows `text`; the node's own label when none is set
    Ref<Node> placeholder;        // shown while `text` is empty
    bool multiLine = true;
    int characterLimit = 0;       // 0: no limit (in characters)
    Color caretColor = Color::white();
    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;

    static void describe(TypeInfo<TextInput>& t);

    bool focused() const { return focused_; }
    void focus();
    void unfocus();
    void setText(std::string t);

    void onStart() override;
    void onFrame() override;
    void onDeactivate() override { unfocus(); }
    void collect(DrawContext& ctx) override;

    // Removes the last UTF-8 character of `s`.
    static void popCharacter(std::string& s);
    static size_t characterCount(const std::string& s);

private:
    TextLabel* label() const;
    void sync();
    bool focused_ = false;
    double focusTime_ = 0;
    bool caretShown_ = false;  // as last drawn
};

}  // namespace gz
