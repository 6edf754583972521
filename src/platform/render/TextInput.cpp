/*
 * Turns each frame's pointer and key input into edits of one UTF-8 string and draws a blinking
 * caret over the label that shows it. onFrame() settles focus from a press first, then applies the
 * edits at the caret, trims to the character limit, puts the caret back on a character boundary,
 * syncs the label and tells listeners last. The caret is a byte offset, so its moves go through
 * the boundary and line helpers. onFrame() and collect() take the blink phase from the same
 * focusTime_, so the redraw request and the drawn caret agree.
 */
#include "platform/render/TextInput.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Redraw.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/LayoutRect.h"
#include "platform/render/TextLabel.h"

namespace gz {

void TextInput::describe(TypeInfo<TextInput>& t) {
    t.field("text", &TextInput::text)
        .field("textLabel", &TextInput::textLabel)
        .field("placeholder", &TextInput::placeholder)
        .field("multiLine", &TextInput::multiLine)
        .field("characterLimit", &TextInput::characterLimit)
        .field("caretColor", &TextInput::caretColor)
        .field("endEditOnEnter", &TextInput::endEditOnEnter)
        .field("onValueChanged", &TextInput::onValueChanged)
        .field("onEndEdit", &TextInput::onEndEdit)
        .field("sortingOrder", &TextInput::sortingOrder)
        .method("focus", &TextInput::focus)
        .method("unfocus", &TextInput::unfocus)
        .method("setText", &TextInput::setText);
}

TextLabel* TextInput::label() const { return textLabel ? textLabel.get() : node()->get<TextLabel>(); }

// For "aé" (bytes 61 C3 A9) the index starts at A9, steps back to C3, and the erase leaves "a".
void TextInput::popCharacter(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    // Step back over continuation bytes (10xxxxxx) to the lead byte, at most three.
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80 && s.size() - i < 4) --i;
    s.erase(i);
}

// Counts the bytes that start a character, so "aé" is three bytes but gives 2.
size_t TextInput::characterCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t previousBoundary(const std::string& s, size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && continuation(s[i])) --i;
    return i;
}

size_t nextBoundary(const std::string& s, size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && continuation(s[i])) ++i;
    return i;
}

// A line feed belongs to the line it ends: in "ab\ncd" offset 2 gives 0 and offset 3 gives 3.
// Offset 0 is handled apart, because i - 1 would wrap round and search the whole string.
size_t lineStart(const std::string& s, size_t i) {
    const size_t nl = i == 0 ? std::string::npos : s.rfind('\n', i - 1);
    return nl == std::string::npos ? 0 : nl + 1;
}

size_t lineEnd(const std::string& s, size_t i) {
    const size_t nl = s.find('\n', i);
    return nl == std::string::npos ? s.size() : nl;
}

// The offset `columns` characters into the line starting at `start`, or the line's end.
size_t atColumn(const std::string& s, size_t start, size_t columns) {
    const size_t end = lineEnd(s, start);
    size_t i = start;
    for (size_t c = 0; c < columns && i < end; ++c) i = nextBoundary(s, i);
    return i;
}

}  // namespace

// caret_ may be npos, or lie past a text that has since become shorter, so readers get it clamped
// to the text's end.
size_t TextInput::caret() const { return caret_ > text.size() ? text.size() : caret_; }

void TextInput::setCaret(size_t byteOffset) {
    size_t i = byteOffset > text.size() ? text.size() : byteOffset;
    while (i > 0 && i < text.size() && continuation(text[i])) --i;
    caret_ = i;
}

void TextInput::focus() {
    if (focused_) return;
    focused_ = true;
    ++focusedCount_;
    focusTime_ = engine().time();
}

void TextInput::unfocus() {
    if (!focused_) return;
    // Cleared before the event runs, so a handler that calls unfocus() again returns at once and
    // the count drops only once.
    focused_ = false;
    --focusedCount_;
    onEndEdit.invoke(text);
}

void TextInput::setText(std::string t) {
    // Equal text leaves the caret alone and raises no event, which also ends the recursion when a
    // handler sets the same text again.
    if (t == text) return;
    text = std::move(t);
    caret_ = std::string::npos;
    sync();
    onValueChanged.invoke(text);
}

void TextInput::sync() {
    if (TextLabel* l = label()) l->setText(text);
    // sync() runs every frame, so the placeholder is switched only when its state differs.
    if (placeholder && placeholder->activeSelf() != text.empty()) placeholder->setActive(text.empty());
}

void TextInput::onStart() { sync(); }

void TextInput::onFrame() {
    const InputState& in = engine().input();
    if (in.pointerDown) {
        Camera* cam = Camera::main();
        auto* rect = node()->get<LayoutRect>();
        bool inside = cam && rect && rect->containsWorld(cam->screenToWorld(in.pointer).xy());
        if (inside)
            focus();
        else
            unfocus();
    }
    // The caret blinks: the frame changes when its phase does.
    const bool caretOn = focused_ && std::fmod(engine().time() - focusTime_, 1.0) < 0.5;
    // Losing focus while the caret is lit also counts as a change, so one more frame is drawn to
    // remove it.
    if (caretOn != caretShown_) {
        caretShown_ = caretOn;
        redraw::mark();
    }
    // An unfocused field still syncs, so text assigned directly to the member reaches the label.
    if (!focused_) {
        sync();
        return;
    }
    std::string before = text;
    const size_t caretBefore = caret();
    editAtCaret(in);
    // Trimming takes characters from the text's end, not from the caret. With a limit of 3, typing
    // x after the a of "abc" gives "axbc", then "axb" with the caret at 2.
    if (characterLimit > 0)
        while (characterCount(text) > static_cast<size_t>(characterLimit)) popCharacter(text);
    // Trimming may have left the caret past the end, so it is clamped and stored again.
    setCaret(caret());
    if (caret() != caretBefore) focusTime_ = engine().time();
    sync();
    if (text != before) {
        focusTime_ = engine().time();  // the caret shows solid while typing
        onValueChanged.invoke(text);
    }
}

void TextInput::editAtCaret(const InputState& in) {
    size_t at = caret();
    for (char c : in.text) {
        if (c == '\r') continue;
        if (c == '\n' && !multiLine) continue;
        text.insert(at++, 1, c);
    }
    if (in.keyDown(Key::Backspace) && at > 0) {
        const size_t from = previousBoundary(text, at);
        text.erase(from, at - from);
        at = from;
    }
    if (in.keyDown(Key::Delete) && at < text.size()) text.erase(at, nextBoundary(text, at) - at);
    if (in.keyDown(Key::Left)) at = previousBoundary(text, at);
    if (in.keyDown(Key::Right)) at = nextBoundary(text, at);
    if (in.keyDown(Key::Home)) at = lineStart(text, at);
    if (in.keyDown(Key::End)) at = lineEnd(text, at);
    if (in.keyDown(Key::Up) || in.keyDown(Key::Down)) {
        // Up and Down keep the column in characters, not bytes, and stop at a shorter line's end.
        // In "abcd\nxy" Down from offset 4 has column 4, starts at 5 and stops at 7. On the first
        // line Up goes to 0; on the last, Down goes to the text's end.
        const size_t start = lineStart(text, at);
        const size_t column = characterCount(text.substr(start, at - start));
        if (in.keyDown(Key::Up))
            at = start == 0 ? 0 : atColumn(text, lineStart(text, start - 1), column);
        else {
            const size_t end = lineEnd(text, at);
            at = end == text.size() ? end : atColumn(text, end + 1, column);
        }
    }
    // Stored before Enter is handled, since unfocus() runs handlers that may read the caret.
    caret_ = at;
    if (!in.keyDown(Key::Enter)) return;
    if (endEditOnEnter) {
        unfocus();
        return;
    }
    if (!multiLine) return;
    text.insert(at, 1, '\n');
    caret_ = at + 1;
}

void TextInput::collect(DrawContext& ctx) {
    if (!focused_) return;
    TextLabel* l = label();
    if (!l) return;
    double t = engine().time() - focusTime_;
    if (std::fmod(t, 1.0) >= 0.5) return;
    Ref<Font> f = l->font ? l->font : TextLabel::defaultFont();
    if (!f) return;
    TextLayoutOptions o = l->options();
    TextLayout lay = f->layout(l->text, o);
    // The caret's line counts the line feeds before it; its x is the width of the line up to it.
    const size_t at = std::min(caret(), l->text.size());
    const size_t lineIndex = static_cast<size_t>(std::count(l->text.begin(), l->text.begin() + at, '\n'));
    const TextLine& line = lay.lines[std::min(lineIndex, lay.lines.size() - 1)];
    const size_t start = lineStart(l->text, at);
    // With wrapping off, the text from the line's start to the caret measures as one line, so its
    // width is the caret's x offset.
    TextLayoutOptions single = o;
    single.wrap = false;
    Vec2 box = l->boxSize();
    float x = line.x + f->measure(std::string_view(l->text).substr(start, at - start), single).x;
    float top = line.top, bottom = line.top + f->lineHeight(o.sizePx);
    // The width is 6% of the text size but at least one unit: size 14 gives 1, size 50 gives 3.
    float w = std::max(1.0f, o.sizePx * 0.06f);
    // Layout pixels (top-left of the box, y down) to the label's local units.
    auto local = [&](float px, float py) { return Vec2{-box.x * 0.5f + px, box.y * 0.5f - py}; };
    // The label's transform is used, not the field's, because textLabel may sit on another node.
    Affine2 toFrame = ctx.worldToFrame * l->transform().worldMatrix().affine2();
    DrawOp op;
    op.kind = DrawOp::Kind::Polygon;
    op.polygon = {toFrame.apply(local(x, top)), toFrame.apply(local(x + w, top)), toFrame.apply(local(x + w, bottom)),
                  toFrame.apply(local(x, bottom))};
    op.tint = caretColor;
    ctx.ops->push_back(std::move(op));
}

}  // namespace gz
