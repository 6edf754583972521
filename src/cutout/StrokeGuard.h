#pragma once
// Tells a brush whether a press paints. On a touch screen two fingers zoom and pan the view instead
// of painting, and the fingers of one pinch seldom land in the same frame: a press that gains a
// second finger paints no more, and when that happens within its first frames the brush takes
// back what the press painted (from the bytes its stroke's undo record saved, so no copy is made).
//
//     if (guard.begin(in.touches, frame)) paint();
//     switch (guard.during(in.touches, frame)) { case Paint: paint(); case TakeBack: stroke.revert(); }

#include <cstdint>
#include <vector>

#include "platform/input/TwoFingers.h"

namespace gz::cutout {

class StrokeGuard {
public:
    enum class Verdict { Paint, Skip, TakeBack };
    // A second finger within this many frames makes the press a pinch from its start (a fifth of
    // a second at 60 frames a second).
    static constexpr uint64_t kPinchLandingFrames = 12;

    // At the press's start: whether it paints.
    bool begin(const std::vector<Touch>& touches, uint64_t frame) {
        cancelled_ = twoFingersDown(touches);
        byTouch_ = !touches.empty();
        started_ = frame;
        return !cancelled_;
    }
    // On every later frame of the press.
    Verdict during(const std::vector<Touch>& touches, uint64_t frame) {
        if (cancelled_) return Verdict::Skip;
        if (!twoFingersDown(touches)) return Verdict::Paint;
        cancelled_ = true;
        return byTouch_ && frame - started_ <= kPinchLandingFrames ? Verdict::TakeBack : Verdict::Skip;
    }

private:
    bool cancelled_ = false;
    bool byTouch_ = false;
    uint64_t started_ = 0;
};

}  // namespace gz::cutout
