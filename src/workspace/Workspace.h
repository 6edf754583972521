#pragma once
// The workspace background: a collider behind every item. Its press state tells the items that a
// press began on empty space, which drops the selection.

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;

class Workspace : public Component {
public:
    static bool mouseDown;

    static void describe(TypeInfo<Workspace>& t);

    void onPressBegin() override { mouseDown = true; }
    void onPressEnd() override { mouseDown = false; }
};

}  // namespace gz
