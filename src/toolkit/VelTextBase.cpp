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
    label->fontSize = 40;
    label->text = "Text";
    label->color = Color::red();
    label->alignment = TextLabel::HAlign::Center;
    label->verticalAlignment = TextLabel::VAlign::Middle;
    label->wrap = false;  // overflows both ways: nothing is wrapped or clipped
    textLabel = label;
    layoutRect->setSize({50, 50});
    transform().setLocalScale({0.01f, 0.01f, 1});
}

}  // namespace gz
