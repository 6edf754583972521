#pragma once
// Sizes a text item's layout rectangle to its text every frame: the widest line's glyph advances
// plus `plusValue` (at least `minFrame`), by the number of lines times `lineHeight`. Everything is
// in whole layout units, each advance truncated, so the box does not jitter as the text changes.

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Font.h"
#include "platform/render/LayoutRect.h"
#include "platform/render/TextInput.h"

namespace gz {

template <class T>
class TypeInfo;

class SetWidthByText : public Component {
public:
    Ref<Font> font;
    int32_t fontSize = 32;
    int32_t plusValue = 10;
    int32_t lineHeight = 20;
    int32_t minFrame = 100;
    Ref<TextInput> inputField;
    Ref<LayoutRect> targetTransform;

    static void describe(TypeInfo<SetWidthByText>& t);

    void onFrame() override;

    // (widest line + plusValue, lines × lineHeight); a character the font lacks counts its
    // missing-glyph box.
    Vec2 calculateWidthAndHeight(const std::string& message);
};

}  // namespace gz
