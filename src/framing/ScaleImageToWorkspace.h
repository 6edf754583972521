#pragma once
// Fits its node's sprite inside a box as wide as the visible area and `heightPercentLimit` of its
// height (an exact tie of the overhangs fits the height). Runs when the node starts, every frame if
// `update`, and on request.

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;

class ScaleImageToWorkspace : public Component {
public:
    float heightPercentLimit = 1;
    bool update = true;

    static void describe(TypeInfo<ScaleImageToWorkspace>& t);

    void onStart() override { resize(); }
    void onFrame() override;

    void resize();
};

}  // namespace gz
