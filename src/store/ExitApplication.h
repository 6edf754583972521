#pragma once
// Quits the app when scene wiring asks. requestQuit is the back key's way: where a quit closes the
// window it asks first (`askFirst`), in a browser tab it quits at once (the page then leaves).

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"

namespace gz {

template <class T>
class TypeInfo;

class ExitApplication : public Component {
public:
    BoundEvent askFirst;

    static void describe(TypeInfo<ExitApplication>& t);

    void exitApplication();
    void requestQuit();
};

}  // namespace gz
