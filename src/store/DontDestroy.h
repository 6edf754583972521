#pragma once
// Keeps its node across scene loads, once: a later scene bringing its own copy of the node loses
// that copy on its first frame.

#include "platform/core/Component.h"

namespace gz {

class DontDestroy : public Component {
public:
    // The instance whose node survives scene loads.
    static Ref<DontDestroy> dontDestroy;

    void onStart() override;
};

}  // namespace gz
