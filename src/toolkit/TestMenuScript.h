#pragma once
// A diagnostic listener: writes the menu events it is wired to into the platform log.

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;
class VelMenuItem;

class TestMenuScript : public Component {
public:
    static void describe(TypeInfo<TestMenuScript>& t);

    void itemCheck(VelMenuItem* item);
    void itemUncheck(VelMenuItem* item);
    void itemActivate(VelMenuItem* item);
};

}  // namespace gz
