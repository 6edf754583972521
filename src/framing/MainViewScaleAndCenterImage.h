#pragma once
// Keeps its node's sprite fitted, every frame, so that its longer side spans the visible width.

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;

class MainViewScaleAndCenterImage : public Component {
public:
    static void describe(TypeInfo<MainViewScaleAndCenterImage>& t);

    void onFrame() override;
};

}  // namespace gz
