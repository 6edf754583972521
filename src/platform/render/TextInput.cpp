#include "platform/render/TextInput.h"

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
        .field("onValueChanged", &TextInput::onValueChanged)
        .field("onEndEdit", &TextInput::onEndEdit)
        .field("sortingOrder", &TextInput::sortingOrder)
        .method("focus", &TextInput::focus)
        .method("unfocus", &TextInput::unfocus)
        .method("setText", &TextInput::setText);
}

TextLabel* TextInput::label() const { return textLabel ? textLabel.get() : node()->get<TextLabel>(); }

void TextInput::popCharacter(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    // Step back over continuation bytes (10xxxxxx) to the lead byte, at most three.
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80 && s.size() - i < 4) --i;
    s.erase(i);
}

size_t TextInput::characterCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void TextInput::focus() {
    if (focused_) return;
    focused_ = true;
    focusTime_ = engine().time();
}

void TextInput::unfocus() {
    if (!focused_) return;
    focused_ = false;
    onEndEdit.invoke(text);
}

void TextInput::setText(std::string t) {
    if (t == text) return;
    text = std::move(t);
    sync();
    onValueChanged.invoke(text);
}

void TextInput::sync() {
    if (TextLabel* l = label()) l->setText(text);
    if (placeholder && placeholder->activeSelf() != text.empty()) placeholder->setActive(text.empty());
}

void TextInput::onStart() { sync(); }

void TextInput::onFrame() {
    const InputState& in = engine().input();
    if (in.pointerDown) {
        Camera* cam = Camera::main();
        auto* rect = node()->get<LayoutRect>();
        bool inside = cam && rect && rect->containsWorld(cam->screenToWorld(in.pointer).xy());
        if (inside) focus();
        else unfocus();
    }
    // The caret blinks: the frame changes when its phase does.
    const bool caret = focused_ && std::fmod(engine().time() - focusTime_, 1.0) < 0.5;
    if (caret != caretShown_) {
        caretShown_ = caret;
        redraw::mark();
    }
    if (!focused_) {
        sync();
        return;
    }
    std::string before = text;
    for (unsigned char c : in.text) {
        if (c == '\r') continue;
        if (c == '\n' && !multiLine) continue;
        text += static_cast<char>(c);
    }
    if (in.keyDown(Key::Backspace)) popCharacter(text);
    if (in.keyDown(Key::Enter) && multiLine) text += '\n';
    if (characterLimit > 0)
        while (characterCount(text) > static_cast<size_t>(characterLimit)) popCharacter(text);
    sync();
    if (text != before) {
        focusTime_ = engine().time();  // the caret shows solid while typing
        onValueChanged.invoke(text);
    }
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
    const TextLine& line = lay.lines.back();
    Vec2 box = l->boxSize();
    float x = line.x + line.width;
    float top = line.top, bottom = line.top + f->lineHeight(o.sizePx);
    float w = std::max(1.0f, o.sizePx * 0.06f);
    // Layout pixels (top-left of the box, y down) to the label's local units.
    auto local = [&](float px, float py) { return Vec2{-box.x * 0.5f + px, box.y * 0.5f - py}; };
    Affine2 toFrame = ctx.worldToFrame * l->transform().worldMatrix().affine2();
    DrawOp op;
    op.kind = DrawOp::Kind::Polygon;
    op.polygon = {toFrame.apply(local(x, top)), toFrame.apply(local(x + w, top)), toFrame.apply(local(x + w, bottom)),
                  toFrame.apply(local(x, bottom))};
    op.tint = caretColor;
    ctx.ops->push_back(std::move(op));
}

}  // namespace gz
