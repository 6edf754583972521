#pragma once
// Asks for 60 frames per second when its node starts.

#include "platform/core/Component.h"

namespace gz {

class FPS60 : public Component {
public:
    void onStart() override;
};

}  // namespace gz
