#pragma once
// Moves the eraser screen's photo item by depth through the ZOrderChanger on the director's current
// item node, so the buttons keep working after the director rebuilt the item.

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;
class UsgImageItemDirector;

class ZOrderButtonHelper : public Component {
public:
    Ref<UsgImageItemDirector> usgImageItemDirector;

    static void describe(TypeInfo<ZOrderButtonHelper>& t);

    void addValue();
    void returnToOriginal();
};

}  // namespace gz
