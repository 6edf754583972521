/*
 * Compares the first two lowered fingers in this frame's list with the pair stored by the previous
 * update and returns the change. The stored pair is the only memory, so update has to be called
 * every frame.
 */
#include "platform/input/TwoFingers.h"

#include <cmath>

namespace gz {
namespace {

bool isDown(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }

// Fingers closer than this (pixels) give no direction and no ratio worth trusting.
constexpr float kMinSpan = 1.0f;

}  // namespace

bool twoFingersDown(const std::vector<Touch>& touches) {
    int n = 0;
    for (const Touch& t : touches)
        if (isDown(t)) ++n;
    return n >= 2;
}

std::optional<TwoFingerStep> TwoFingers::update(const std::vector<Touch>& touches) {
    const Touch* a = nullptr;
    const Touch* b = nullptr;
    for (const Touch& t : touches) {
        if (!isDown(t)) continue;
        if (!a) a = &t;
        else if (!b) b = &t;
    }
    // Clearing down_ makes the next pair start afresh, so no step spans the gap.
    if (!a || !b) {
        down_ = false;
        return std::nullopt;
    }
    const bool continued = down_;
    const Vec2 was1 = first_, was2 = second_;
    down_ = true;
    first_ = a->position;
    second_ = b->position;
    if (!continued) return std::nullopt;

    const float before = distance(was1, was2), now = distance(first_, second_);
    TwoFingerStep step;
    step.previousCenter = (was1 + was2) * 0.5f;
    step.center = (first_ + second_) * 0.5f;
    // With either span too short the ratio stays 1 and the turn 0, but the centres are still
    // reported.
    if (before >= kMinSpan && now >= kMinSpan) {
        step.ratio = now / before;
        const float turn = std::atan2(second_.y - first_.y, second_.x - first_.x) -
                           std::atan2(was2.y - was1.y, was2.x - was1.x);
        // Angles jump at 180 degrees: from 170 to -170 the raw difference is -340, which remainder
        // brings to 20.
        step.turnDegrees = std::remainder(turn, 2 * 3.14159265f) * 57.29578f;
    }
    return step;
}

}  // namespace gz
