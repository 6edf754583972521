#pragma once
// Moves a whole subtree by depth: each call reaches every active ZOrderChanger on its node and its
// descendants, in tree order.

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;

class ZOrderChangerManager : public Component {
public:
    static void describe(TypeInfo<ZOrderChangerManager>& t);

    void addPlusValue();
    void returnToOriginal();
};

}  // namespace gz
