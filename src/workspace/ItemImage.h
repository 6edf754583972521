#pragma once
// Keeps a save button visible exactly while its node's renderer shows a picture.

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;

class ItemImage : public Component {
public:
    Ref<Node> saveButton;

    static void describe(TypeInfo<ItemImage>& t);

    void onFrame() override;
};

}  // namespace gz
