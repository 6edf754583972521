#pragma once
// The input state of one frame, as the shell hands it in. Screen positions are pixels with the
// origin at the bottom-left of the window.

#include <set>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace gz {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
};

enum class Key { Left, Right, Up, Down, Back, Enter, Backspace, Delete, Tab, Home, End, Space, Other };

struct InputState {
    Vec2 pointer;             // primary pointer (mouse or first touch)
    bool pointerDown = false;  // went down this frame
    bool pointerHeld = false;  // is down at the end of this frame
    bool pointerUp = false;    // went up this frame
    bool pointerPresent = false;
    Vec2 motion;  // pointer-motion axes: the pointer's movement this frame, in pixels
    std::vector<Touch> touches;
    std::set<Key> keysHeld;
    std::set<Key> keysDown;  // went down this frame
    std::string text;        // UTF-8 typed this frame

    bool keyHeld(Key k) const { return keysHeld.count(k) != 0; }
    bool keyDown(Key k) const { return keysDown.count(k) != 0; }
    bool backDown() const { return keyDown(Key::Back); }
};

// Turns device events into one InputState per frame; both shells feed it.
class InputBuilder {
public:
    void pointerMove(const Vec2& p);
    void pointerPress(const Vec2& p);
    void pointerRelease(const Vec2& p);
    void touchBegin(int fingerId, const Vec2& p);
    void touchMove(int fingerId, const Vec2& p);
    void touchEnd(int fingerId, const Vec2& p);
    void keyPress(Key k);
    void keyRelease(Key k);
    void typeText(const std::string& utf8);
    // The state for the frame about to run; transient flags are cleared for the next one.
    InputState next();

private:
    InputState pending_;
    Vec2 lastPointer_;
    bool havePointer_ = false;
    bool held_ = false;
    bool releaseQueued_ = false;
    struct Finger {
        int id;
        Vec2 pos;
        TouchPhase phase;
    };
    std::vector<Finger> fingers_;
};

}  // namespace gz
