#pragma once
// A text label: text in a font at a size, a colour with alpha, alignment in its layout rectangle,
// wrapping or overflowing. Sizes are in the node's local units; glyphs are rasterised at the size the
// label finally shows on screen, so text stays sharp at any scale.

#include <string>

#include "platform/core/Redraw.h"
#include "platform/render/Drawable.h"
#include "platform/render/Font.h"

namespace gz {

template <class T>
class TypeInfo;

class TextLabel : public Drawable {
public:
    using HAlign = TextLayoutOptions::HAlign;
    using VAlign = TextLayoutOptions::VAlign;

    std::string text;
    Ref<Font> font;
    float fontSize = 14;
    Color color = Color::white();
    HAlign alignment = HAlign::Left;
    VAlign verticalAlignment = VAlign::Top;
    bool wrap = true;
    float lineSpacing = 1;

    static void describe(TypeInfo<TextLabel>& t);

    // Fields written while the scene runs go through these, so the frame is drawn again.
    void setText(const std::string& t) { redraw::assign(text, t); }
    void setColor(const Color& c) { redraw::assign(color, c); }
    void setAlpha(float a) { setColor({color.r, color.g, color.b, a}); }
    void setFont(const Ref<Font>& f) { redraw::assign(font, f); }
    void setFontSize(float s) { redraw::assign(fontSize, s); }
    void setAlignment(HAlign h, VAlign v) {
        redraw::assign(alignment, h);
        redraw::assign(verticalAlignment, v);
    }
    void setWrap(bool w) { redraw::assign(wrap, w); }
    // The app's default font, used while `font` is none.
    static Ref<Font> defaultFont();

    Vec2 boxSize() const;
    TextLayoutOptions options(float scale = 1) const;
    // Width and height the text needs at its size (local units).
    Vec2 preferredSize() const;
    void collect(DrawContext& ctx) override;

private:
    struct Cache {
        std::string text;
        const Font* font = nullptr;
        float size = 0, boxW = 0, boxH = 0, spacing = 0;
        int h = 0, v = 0;
        bool wrap = false;
        TextBitmap bitmap;
        uint64_t version = 0;  // names this bitmap's coverage, so what is made from it is kept
        float scale = 1;
    } cache_;
};

}  // namespace gz
