#pragma once
// Marks a sticker menu entry whose sticker may be recoloured. No state, no behaviour.

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;

class ColorForSticker : public Component {
public:
    static void describe(TypeInfo<ColorForSticker>&) {}
};

}  // namespace gz
