#pragma once
// Scales the entries and pitches of the menu on its node with the screen size (the screen scale
// factor of PositionByScreen). Change-driven: it acts when the visible size or `scaller` changes;
// the menu's own change checks then lay it out again.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gz {

template <class T>
class TypeInfo;

class VelMenuItemScaller : public Component {
public:
    bool scaller = false;
    float scaleMultiplier = 1;
    float maxScreenEdge = 21;
    float maxScale = 1;
    float minScale = 0.5f;
    Vec2 paddingMultiplier{1, 1};

    static void describe(TypeInfo<VelMenuItemScaller>& t);

    void onStart() override { update(); }
    void onFrame() override { update(); }

private:
    void update();

    float previousWidth = 0;
    float previousHeight = 0;
    bool previousScaller = false;
};

}  // namespace gz
