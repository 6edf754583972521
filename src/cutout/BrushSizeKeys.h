#pragma once
// The desktop's brush-size keys: "[" makes the brush smaller and "]" larger, by moving the size
// slider, so the slider's handle and the brush always agree.

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;
class VelSlider;

class BrushSizeKeys : public Component {
public:
    Ref<VelSlider> slider;
    float step = 0.05f;  // of the slider's range, per key press

    static void describe(TypeInfo<BrushSizeKeys>& t);

    void onFrame() override;
};

}  // namespace gz
