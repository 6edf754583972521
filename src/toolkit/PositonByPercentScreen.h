#pragma once
// Slides its node between two points by the screen's aspect ratio: with t = startDiagonal × W ÷ H
// it stands at `source` when t = 1 and at −destination when t = 0 (both terms are subtracted).

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gz {

template <class T>
class TypeInfo;

class PositonByPercentScreen : public Component {
public:
    float startDiagonal = 1.77f;
    Vec2 source;
    Vec2 destination;

    static void describe(TypeInfo<PositonByPercentScreen>& t);

    void onFrame() override;
};

}  // namespace gz
