#include "platform/input/Input.h"

#include <algorithm>

namespace gz {

void InputBuilder::pointerMove(const Vec2& p) {
    if (havePointer_) pending_.motion += p - lastPointer_;
    lastPointer_ = p;
    havePointer_ = true;
    pending_.pointer = p;
    pending_.pointerPresent = true;
}

void InputBuilder::pointerPress(const Vec2& p) {
    pointerMove(p);
    if (held_) return;
    held_ = true;
    pending_.pointerDown = true;
}

void InputBuilder::pointerRelease(const Vec2& p) {
    pointerMove(p);
    if (!held_) return;
    if (pending_.pointerDown) {
        // Down and up within one frame: the release goes to the next frame so both are seen.
        releaseQueued_ = true;
        return;
    }
    held_ = false;
    pending_.pointerUp = true;
}

void InputBuilder::touchBegin(int id, const Vec2& p) {
    std::erase_if(fingers_, [&](const Finger& f) { return f.id == id; });
    fingers_.push_back({id, p, TouchPhase::Began});
    if (fingers_.size() == 1) pointerPress(p);
}

void InputBuilder::touchMove(int id, const Vec2& p) {
    for (auto& f : fingers_)
        if (f.id == id) {
            f.pos = p;
            if (f.phase != TouchPhase::Began) f.phase = TouchPhase::Moved;
        }
    if (!fingers_.empty() && fingers_.front().id == id) pointerMove(p);
}

void InputBuilder::touchEnd(int id, const Vec2& p) {
    bool primary = !fingers_.empty() && fingers_.front().id == id;
    for (auto& f : fingers_)
        if (f.id == id) {
            f.pos = p;
            f.phase = TouchPhase::Ended;
        }
    if (primary) pointerRelease(p);
}

void InputBuilder::keyPress(Key k) {
    if (!pending_.keysHeld.count(k)) pending_.keysDown.insert(k);
    pending_.keysHeld.insert(k);
}

void InputBuilder::keyRelease(Key k) { pending_.keysHeld.erase(k); }

void InputBuilder::typeText(const std::string& utf8) { pending_.text += utf8; }

InputState InputBuilder::next() {
    pending_.pointerHeld = held_;
    pending_.touches.clear();
    for (auto& f : fingers_) pending_.touches.push_back({f.id, f.phase, f.pos});
    InputState out = pending_;
    // Reset what lasts one frame only.
    pending_.pointerDown = false;
    pending_.pointerUp = false;
    pending_.motion = {};
    pending_.keysDown.clear();
    pending_.text.clear();
    std::erase_if(fingers_, [](const Finger& f) { return f.phase == TouchPhase::Ended; });
    for (auto& f : fingers_) f.phase = TouchPhase::Stationary;
    if (releaseQueued_) {
        releaseQueued_ = false;
        held_ = false;
        pending_.pointerUp = true;
    }
    return out;
}

}  // namespace gz
