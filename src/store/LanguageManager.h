#pragma once
// Shows the Polish or the other group of a scene's texts by the system language, and keeps every
// switch of the app in agreement: the first switch to change the language sets the app-wide value
// and the others follow it within a frame, in any scene.

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;

class LanguageManager : public Component {
public:
    bool polish = false;
    bool previousPolish = false;  // the value this switch last applied
    Ref<Node> polishObjectGroup;
    Ref<Node> elseObjectGroup;

    // The value last applied by any switch.
    static bool globalPolish;

    static void describe(TypeInfo<LanguageManager>& t);

    void onActivate() override;
    void onFrame() override { synchronise(); }

    // Shows the group `polish` names and hides the other; an absent group is skipped.
    void changeLanguage();

private:
    void synchronise();
};

}  // namespace gz
