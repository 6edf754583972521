/*
 * Ensures the node has a layout rectangle, a canvas and a label, applying defaults just to a label
 * it adds itself.
 */
#include "toolkit/VelTextBase.h"

namespace gz {

void VelTextBase::onStart() {
    layoutRect = node()->getOrAdd<LayoutRect>();
    canvas = node()->getOrAdd<Canvas>();
    if (TextLabel* existing = node()->get<TextLabel>()) {
        textLabel = existing;
        return;
    }
    TextLabel* label = node()->add<TextLabel>();
    label->setFontSize(40);
    label->setText("Text");
    label->setColor(Color::red());
    label->setAlignment(TextLabel::HAlign::Center, TextLabel::VAlign::Middle);
    label->setWrap(false);  // overflows both ways: nothing is wrapped or clipped
    textLabel = label;
    layoutRect->setSize({50, 50});
    // At this scale the 50 by 50 rectangle covers 0.5 by 0.5 units of the parent's space.
    transform().setLocalScale({0.01f, 0.01f, 1});
}

}  // namespace gz
