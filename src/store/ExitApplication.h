#pragma once
// Quits the app when scene wiring asks.

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;

class ExitApplication : public Component {
public:
    static void describe(TypeInfo<ExitApplication>& t);

    void exitApplication();
};

}  // namespace gz
