#pragma once
// Anchors its node to one of nine points of the visible screen, with an offset in world units or
// in fractions of the screen, and can scale it with the screen size. Change-driven: it acts on its
// first update and again only when the visible size or one of its settings changes, so other code
// may move the node in between.

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gz {

template <class T>
class TypeInfo;
class TypeRegistry;
class Engine;

class PositionByScreen : public Component {
public:
    // The offset measures inwards from the anchored edges; along a centred axis it is plain.
    enum class PositionType : int32_t {
        Normal = 0,
        UpLeft = 1,
        UpCenter = 2,
        UpRight = 3,
        Left = 4,
        Center = 5,
        Right = 6,
        DownLeft = 7,
        DownCenter = 8,
        DownRight = 9,
    };

    bool percentOn = true;
    Vec2 position;
    Vec2 percent;
    PositionType type = PositionType::Normal;
    bool scaller = false;
    float scaleMultiplier = 1;
    float maxScreenEdge = 21;
    float maxScale = 1;
    float minScale = 0.5f;

    static void describe(TypeInfo<PositionByScreen>& t);
    static void registerEnums(TypeRegistry& registry);

    struct VisibleSize {
        float width;   // W = H × screen width ÷ screen height
        float height;  // H = 2 × the main camera's orthographic size
    };
    // None without a main camera.
    static std::optional<VisibleSize> visibleSize(const Engine& engine);
    // clamp(multiplier × ((H + W) ÷ maxScreenEdge)², min, max), the upper bound tested first.
    static float screenScale(const VisibleSize& v, float multiplier, float maxScreenEdge, float minScale,
                             float maxScale);

    void onStart() override { update(); }
    void onFrame() override { update(); }

private:
    void update();

    bool previousPercentOn = true;
    PositionType previousType = PositionType::Normal;
    float previousWidth = 0;
    float previousHeight = 0;
    Vec2 previousPercent;
    Vec2 previousPosition;
    bool previousScaller = false;
    Vec2 previousCentre;
};

}  // namespace gz
