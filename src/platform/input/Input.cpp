/*
 * Gathers pointer, touch, pinch, key and text events in pending_ and hands them out as one
 * InputState per next() call. The finger at the front of fingers_ also drives the pointer, so the
 * touch handlers call the pointer ones. Position and held keys carry over between snapshots, while
 * presses, motion and text last for one.
 */
#include "platform/input/Input.h"

#include <algorithm>

namespace gz {

void InputBuilder::pointerMove(const Vec2& p) {
    // The first known position adds no motion, as there is nothing to measure from.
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
    // A repeated id replaces the old finger, so an id is listed once at most.
    std::erase_if(fingers_, [&](const Finger& f) { return f.id == id; });
    fingers_.push_back({id, p, TouchPhase::Began});
    if (fingers_.size() == 1) pointerPress(p);
}

void InputBuilder::touchMove(int id, const Vec2& p) {
    for (auto& f : fingers_)
        if (f.id == id && (f.phase == TouchPhase::Stationary || f.phase == TouchPhase::Moved)) {
            f.pos = p;
            f.phase = TouchPhase::Moved;
        } else if (f.id == id && f.phase == TouchPhase::Began) {
            f.pos = p;
        }
    if (!fingers_.empty() && fingers_.front().id == id) pointerMove(p);
}

void InputBuilder::touchEnd(int id, const Vec2& p) {
    bool primary = !fingers_.empty() && fingers_.front().id == id;
    for (auto& f : fingers_)
        if (f.id == id) {
            f.pos = p;
            // A finger that began in this frame keeps Began for the coming snapshot, and next()
            // turns it into Ended for the one after.
            if (f.phase == TouchPhase::Began) f.endQueued = true;
            else if (f.phase != TouchPhase::Canceled) f.phase = TouchPhase::Ended;
        }
    if (primary) pointerRelease(p);
}

void InputBuilder::touchCancel(int id) {
    bool primary = !fingers_.empty() && fingers_.front().id == id;
    for (auto& f : fingers_)
        if (f.id == id) {
            f.phase = TouchPhase::Canceled;
            // Cancelling overrides a queued end, so the finger is reported as Canceled and then
            // dropped.
            f.endQueued = false;
            if (primary) pointerRelease(f.pos);
        }
}

std::vector<int> InputBuilder::fingersDown() const {
    std::vector<int> ids;
    for (auto& f : fingers_)
        if (f.phase != TouchPhase::Ended && f.phase != TouchPhase::Canceled && !f.endQueued) ids.push_back(f.id);
    return ids;
}

std::optional<Vec2> InputBuilder::fingerPosition(int id) const {
    for (auto& f : fingers_)
        if (f.id == id) return f.pos;
    return std::nullopt;
}

void InputBuilder::pinch(float step, const Vec2& center) {
    pending_.pinchStep += step;
    pending_.pinchCenter = center;
}

void InputBuilder::keyPress(Key k) {
    // Repeated presses of a key that is still held do not count as new ones.
    if (!pending_.keysHeld.count(k)) pending_.keysDown.insert(k);
    pending_.keysHeld.insert(k);
}

// keysDown is left alone, so a key tapped within one frame still shows there.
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
    pending_.pinchStep = 0;
    pending_.keysDown.clear();
    pending_.text.clear();
    // Finished fingers go before the loop below relabels the rest. The other order would erase a
    // queued Ended before any snapshot had shown it.
    std::erase_if(fingers_,
                  [](const Finger& f) { return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled; });
    for (auto& f : fingers_) {
        f.phase = f.endQueued ? TouchPhase::Ended : TouchPhase::Stationary;
        f.endQueued = false;
    }
    // For a click within one frame, this snapshot has pointerDown and pointerHeld set, and the
    // next has pointerUp set and pointerHeld clear.
    if (releaseQueued_) {
        releaseQueued_ = false;
        held_ = false;
        pending_.pointerUp = true;
    }
    return out;
}

}  // namespace gz
