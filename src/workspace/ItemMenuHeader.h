#pragma once
// The header over the item menus: one label per item kind (0 text, 1 sticker, 2 photo), shown by
// the selection.

#include <vector>

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;

class ItemMenuHeader : public Component {
public:
    std::vector<Ref<Node>> texts;

    static void describe(TypeInfo<ItemMenuHeader>& t);
};

}  // namespace gz
