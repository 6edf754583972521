#pragma once
// Makes its node a text label with fixed defaults (a red "Text" at size 40, centred, overflowing)
// unless the node already has one.

#include "platform/core/Component.h"
#include "platform/render/LayoutRect.h"
#include "platform/render/TextLabel.h"

namespace gz {

template <class T>
class TypeInfo;

class VelTextBase : public Component {
public:
    static void describe(TypeInfo<VelTextBase>&) {}

    void onStart() override;

private:
    Ref<LayoutRect> layoutRect;
    Ref<Canvas> canvas;
    Ref<TextLabel> textLabel;
};

}  // namespace gz
