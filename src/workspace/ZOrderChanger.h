#pragma once
// Moves its node by a fixed depth and back: `addPlusValue()` puts it at the depth it started at plus
// `plusValue`, `returnToOriginal()` at the depth it started at. Both are absolute, so calling either
// twice changes nothing more; x and y are left as they are.

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;

class ZOrderChanger : public Component {
public:
    float originZ = 0;  // the node's local z when the component started
    float plusValue = 0;

    static void describe(TypeInfo<ZOrderChanger>& t);

    void onStart() override;

    void addPlusValue();
    void returnToOriginal();

private:
    void setDepth(float z);
};

}  // namespace gz
