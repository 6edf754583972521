/*
 * Converts a screen anchor and an offset into the node's local position and, on request, a local
 * scale that depends on the screen. Both component hooks lead to update(), which gets the main
 * camera's visible extent from visibleSize() and compares it and the placement inputs with those
 * it last acted on. When they match it returns early; otherwise it stores the new values, places
 * the node and, with `scaller` set, sizes it through screenScale(). visibleSize() also serves
 * PositonByPercentScreen.
 */
#include "toolkit/PositionByScreen.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"

namespace gz {

// The numbers must equal the PositionType enumerators; a new anchor needs an entry here and a case
// in update().
void PositionByScreen::registerEnums(TypeRegistry& registry) {
    registry.addEnum<PositionType>({{"Normal", 0},
                                    {"UpLeft", 1},
                                    {"UpCenter", 2},
                                    {"UpRight", 3},
                                    {"Left", 4},
                                    {"Center", 5},
                                    {"Right", 6},
                                    {"DownLeft", 7},
                                    {"DownCenter", 8},
                                    {"DownRight", 9}});
}

void PositionByScreen::describe(TypeInfo<PositionByScreen>& t) {
    t.field("percentOn", &PositionByScreen::percentOn)
        .field("position", &PositionByScreen::position)
        .field("percent", &PositionByScreen::percent)
        .field("type", &PositionByScreen::type)
        .field("scaller", &PositionByScreen::scaller)
        .field("scaleMultiplier", &PositionByScreen::scaleMultiplier)
        .field("maxScreenEdge", &PositionByScreen::maxScreenEdge)
        .field("maxScale", &PositionByScreen::maxScale)
        .field("minScale", &PositionByScreen::minScale);
}

// An orthographic size of 5 on a 1920 × 1080 screen gives H = 10 and W ≈ 17.8.
std::optional<PositionByScreen::VisibleSize> PositionByScreen::visibleSize(const Engine& engine) {
    Camera* camera = Camera::main();
    if (!camera) return std::nullopt;
    const float h = 2.0f * camera->orthographicSize;
    const float w = h * static_cast<float>(engine.screenWidth()) / static_cast<float>(engine.screenHeight());
    return VisibleSize{w, h};
}

float PositionByScreen::screenScale(const VisibleSize& v, float multiplier, float maxScreenEdge, float minScale,
                                    float maxScale) {
    // With the default edge of 21 and multiplier 1, a 6 × 10 view gives (16 ÷ 21)² ≈ 0.58, inside
    // the default limits; a 17.8 × 10 view gives about 1.75 and is cut to 1.
    const float ratio = (v.height + v.width) / maxScreenEdge;
    const float s = multiplier * (ratio * ratio);
    if (s > maxScale) return maxScale;
    if (s < minScale) return minScale;
    return s;
}

void PositionByScreen::update() {
    auto v = visibleSize(engine());
    if (!v) return;
    const float w = v->width, h = v->height;
    // A top-level node follows what the camera looks at; a child follows its parent.
    const Vec2 centre = node()->parent() ? Vec2{} : Camera::main()->transform().position().xy();
    // The stored sizes begin at 0, so the first update that sees a real screen gets past this
    // test.
    if (w == previousWidth && h == previousHeight && type == previousType && percent == previousPercent &&
        position == previousPosition && scaller == previousScaller && percentOn == previousPercentOn &&
        centre == previousCentre)
        return;
    previousCentre = centre;
    previousWidth = w;
    previousHeight = h;
    previousType = type;
    previousPercent = percent;
    previousPosition = position;
    previousScaller = scaller;
    previousPercentOn = percentOn;

    const Vec2 p = percentOn ? Vec2{w * percent.x, h * percent.y} : position;
    // For w = 20 and p.x = 2, left is -8 and right is 8: each lies 2 units inside its edge.
    const float left = p.x - w / 2, centreX = p.x, right = w / 2 - p.x;
    const float up = h / 2 - p.y, middleY = p.y, down = p.y - h / 2;
    Vec3 lp = transform().localPosition();
    switch (type) {
        case PositionType::Normal:
            break;
        case PositionType::UpLeft:
            lp.x = left, lp.y = up;
            break;
        case PositionType::UpCenter:
            lp.x = centreX, lp.y = up;
            break;
        case PositionType::UpRight:
            lp.x = right, lp.y = up;
            break;
        case PositionType::Left:
            lp.x = left, lp.y = middleY;
            break;
        case PositionType::Center:
            lp.x = centreX, lp.y = middleY;
            break;
        case PositionType::Right:
            lp.x = right, lp.y = middleY;
            break;
        case PositionType::DownLeft:
            lp.x = left, lp.y = down;
            break;
        case PositionType::DownCenter:
            lp.x = centreX, lp.y = down;
            break;
        case PositionType::DownRight:
            lp.x = right, lp.y = down;
            break;
    }
    // Normal skips the shift because lp still holds the node's own position, and adding the centre
    // would move it further on each change.
    if (type != PositionType::Normal) lp = {lp.x + centre.x, lp.y + centre.y, lp.z};
    transform().setLocalPosition(lp);

    // Scaling applies to Normal too. Switching `scaller` off leaves the last scale in place.
    if (!scaller) return;
    const float s = screenScale(*v, scaleMultiplier, maxScreenEdge, minScale, maxScale);
    transform().setLocalScale({s, s, transform().localScale().z});
}

}  // namespace gz
