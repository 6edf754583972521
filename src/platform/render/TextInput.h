#pragma once
// A text input field: editable UTF-8 text shown through a text label, a placeholder shown while the
// text is empty, keyboard focus (a press inside the field's layout rectangle or `focus()` gives it, a
// press elsewhere takes it away) and a blinking caret. Typing inserts UTF-8 text at the caret;
// Left and Right move it by one character, Up and Down by one line, Home and End to the line's ends;
// Backspace removes the character before it, Delete the one after. Enter adds a line feed, or ends
// the edit (unfocuses) when `endEditOnEnter` is set. Setting the text puts the caret at its end.

#include <string>

#include "platform/input/Input.h"

#include "platform/reflect/Events.h"
#include "platform/render/Drawable.h"

namespace gz {

template <class T>
class TypeInfo;
class TextLabel;

class TextInput : public Drawable {
public:
    std::string text;
    Ref<TextLabel> textLabel;  // shows `text`; the node's own label when none is set
    Ref<Node> placeholder;     // shown while `text` is empty
    bool multiLine = true;
    int characterLimit = 0;  // 0: no limit (in characters)
    Color caretColor = Color::white();
    bool endEditOnEnter = false;
    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;

    static void describe(TypeInfo<TextInput>& t);

    bool focused() const { return focused_; }
    // Fields that hold the keyboard focus now, app-wide: a phone's shell shows its on-screen
    // keyboard while there is one.
    static int focusedCount() { return focusedCount_; }
    void focus();
    void unfocus();
    void setText(std::string t);

    void onStart() override;
    void onFrame() override;
    void onDeactivate() override { unfocus(); }
    ~TextInput() override {
        if (focused_) --focusedCount_;
    }
    void collect(DrawContext& ctx) override;

    // Byte offset of the caret in `text`, always on a character boundary.
    size_t caret() const;
    void setCaret(size_t byteOffset);

    // Removes the last UTF-8 character of `s`.
    static void popCharacter(std::string& s);
    static size_t characterCount(const std::string& s);

private:
    TextLabel* label() const;
    void sync();
    void editAtCaret(const InputState& in);
    bool focused_ = false;
    static inline int focusedCount_ = 0;
    size_t caret_ = std::string::npos;  // npos: at the end
    double focusTime_ = 0;
    bool caretShown_ = false;  // as last drawn
};

}  // namespace gz
