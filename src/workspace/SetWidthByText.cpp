/*
 * Measures the input field's text each frame and writes the result to the layout rectangle. The
 * minimum width is applied in onFrame, so calculateWidthAndHeight returns the unclamped size.
 */
#include "workspace/SetWidthByText.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/TextLabel.h"

namespace gz {

void SetWidthByText::describe(TypeInfo<SetWidthByText>& t) {
    t.field("font", &SetWidthByText::font)
        .field("fontSize", &SetWidthByText::fontSize)
        .field("plusValue", &SetWidthByText::plusValue)
        .field("lineHeight", &SetWidthByText::lineHeight)
        .field("minFrame", &SetWidthByText::minFrame)
        .field("inputField", &SetWidthByText::inputField)
        .field("targetTransform", &SetWidthByText::targetTransform);
}

Vec2 SetWidthByText::calculateWidthAndHeight(const std::string& message) {
    Ref<Font> f = font ? font : TextLabel::defaultFont();
    // Starts at one line, so empty text is still one line tall: with the default values it
    // measures (10, 20), and onFrame widens that to 100.
    int32_t lines = 1, widest = 0, line = 0;
    for (char32_t c : decodeUtf8(message)) {
        if (c == U'\n') {
            ++lines;
            line = 0;
            continue;
        }
        // The cast applies to each glyph, so two advances of 7.9 add up to 14, not 15.
        if (f) line += static_cast<int32_t>(f->advance(c, static_cast<float>(fontSize)));
        if (line > widest) widest = line;
    }
    return {static_cast<float>(widest + plusValue), static_cast<float>(lines * lineHeight)};
}

void SetWidthByText::onFrame() {
    if (!targetTransform || !inputField) return;
    Vec2 size = calculateWidthAndHeight(inputField->text);
    if (size.x < static_cast<float>(minFrame)) size.x = static_cast<float>(minFrame);
    targetTransform->setSize(size);
}

}  // namespace gz
