#pragma once
// Follows the first two fingers on a touch screen from frame to frame and yields each frame's
// two-finger step: how much the fingers spread (the ratio of their distances, so the same gesture
// zooms alike at every pixel density and frame rate), how much they turned, and where the point
// between them was and is. Components keep one and feed it every frame's touches.
//
//     if (auto step = fingers.update(engine().input().touches)) zoomAbout(step->center, step->ratio);

#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace gz {

struct TwoFingerStep {
    float ratio = 1;        // distance between the fingers now over the distance a frame ago
    float turnDegrees = 0;  // counter-clockwise turn of the line from the first to the second finger
    Vec2 previousCenter;    // the point between the fingers a frame ago, screen pixels
    Vec2 center;            // the point between them now
};

class TwoFingers {
public:
    // The step since the last frame while two fingers stay down; none on the frame the second
    // finger lands, when one lifts, and with fewer than two.
    std::optional<TwoFingerStep> update(const std::vector<Touch>& touches);
    // Two fingers are down as of the last update.
    bool down() const { return down_; }
    // Where the two fingers were at the last update (meaningful while down()).
    Vec2 first() const { return first_; }
    Vec2 second() const { return second_; }

private:
    bool down_ = false;
    Vec2 first_, second_;
};

// Two fingers are on the screen this frame (lifted ones do not count).
bool twoFingersDown(const std::vector<Touch>& touches);

}  // namespace gz
