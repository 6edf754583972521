/*
 * Moves the size slider by one step for a bracket key press.
 */
#include "cutout/BrushSizeKeys.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"
#include "toolkit/VelSlider.h"

namespace gz {

void BrushSizeKeys::describe(TypeInfo<BrushSizeKeys>& t) {
    t.field("slider", &BrushSizeKeys::slider).field("step", &BrushSizeKeys::step);
}

void BrushSizeKeys::onFrame() {
    if (!slider) return;
    const InputState& in = engine().input();
    // Both keys in the same frame cancel out and leave the slider alone.
    const float change = (in.keyDown(Key::BracketRight) ? step : 0.0f) - (in.keyDown(Key::BracketLeft) ? step : 0.0f);
    if (change == 0) return;
    float percent = slider->percent + change;
    // Held within 0 to 1: 0.98 plus a step of 0.05 stops at 1.
    percent = percent < 0 ? 0 : (percent > 1 ? 1 : percent);
    slider->setPercent(percent);
}

}  // namespace gz
