#pragma once
// A hint that closes on the next press anywhere on the screen, not only on itself.

#include "platform/core/Component.h"

namespace gz {

class BasePopUp : public Component {
public:
    void onFrame() override;
};

}  // namespace gz
