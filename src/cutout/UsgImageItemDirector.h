#pragma once
// Rebuilds the workspace's photo item node from its template, so the item container sets the fresh
// node up as the photo item (the layer buttons reach the current node through `target`).

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;
class ItemContainer;

class UsgImageItemDirector : public Component {
public:
    Ref<Node> source;
    Ref<Node> target;
    Ref<ItemContainer> itemContainer;

    static void describe(TypeInfo<UsgImageItemDirector>& t);

    void reload();
};

}  // namespace gz
