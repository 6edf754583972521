#pragma once
// A scene-local set of five hints shown when the scene starts. Its flags live only as long as the
// component, so every start of its scene shows all five again.

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;

class PopUpData : public Component {
public:
    Ref<Node> popUpWelcome;
    Ref<Node> popUpRubber;
    Ref<Node> popUpFrame;
    Ref<Node> popUpAdjust;
    Ref<Node> popUpAddObject;

    static void describe(TypeInfo<PopUpData>& t);

    void onStart() override;

private:
    bool popUpWelcomeComplete = false;
    bool popUpRubberComplete = false;
    bool popUpFrameComplete = false;
    bool popUpAdjustComplete = false;
    bool popUpAddObjectComplete = false;
};

}  // namespace gz
