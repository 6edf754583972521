#pragma once
// The input state of one frame, as the shell hands it in. Screen positions are pixels with the
// origin at the bottom-left of the window.
//
// Touches: `touches` lists the fingers on a touch screen in the order they went down. Finger ids are
// small numbers, 0 for the first finger down, and the lowest free id for each new one, so a second
// finger is 1 while the first is held. Each finger is listed with one phase per frame:
//   Began       went down this frame (also when it moved again before the frame ran);
//   Moved       moved this frame;
//   Stationary  held without moving;
//   Ended       lifted this frame (a finger that begins and ends within one frame is listed as
//               Began in that frame and Ended in the next, so both are seen);
//   Canceled    taken away by the platform (the window lost the focus); it is gone next frame.
// The first finger is also the primary pointer (`pointer`, `pointerDown`, ...).
//
// Pinch step: the desktop's stand-ins for a two-finger pinch, the mouse wheel over the window and a
// trackpad pinch, arrive as `pinchStep`, the change of the distance between two fingers this frame in
// screen pixels (positive: spread apart, zoom in; 0: no step), around `pinchCenter` (the pointer's
// position). A real touch-screen pinch is never turned into a pinch step; it shows only in
// `touches`, so a component may read both without counting a gesture twice:
//
//     const InputState& in = engine().input();
//     if (in.pinchStep != 0) zoomBy(in.pinchStep);   // same unit as a touch distance change

#include <optional>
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

// The brackets change a brush's size on the desktop.
// Shift and Control are held with others (Shift+Tab, Control+D); D, Plus and Minus are the
// workspace's shortcuts. Undo and Redo are commands, not keys: the window makes them of Ctrl+Z,
// Ctrl+Shift+Z and Ctrl+Y.
enum class Key {
    Left, Right, Up, Down, Back, Enter, Backspace, Delete, Tab, Home, End, Space, BracketLeft, BracketRight,
    Shift, Control, D, Plus, Minus, Undo, Redo, Other
};

struct InputState {
    Vec2 pointer;             // primary pointer (mouse or first touch)
    bool pointerDown = false;  // went down this frame
    bool pointerHeld = false;  // is down at the end of this frame
    bool pointerUp = false;    // went up this frame
    bool pointerPresent = false;
    Vec2 motion;  // pointer-motion axes: the pointer's movement this frame, in pixels
    std::vector<Touch> touches;
    float pinchStep = 0;  // see the header comment
    Vec2 pinchCenter;
    std::set<Key> keysHeld;
    std::set<Key> keysDown;  // went down this frame
    std::string text;        // UTF-8 typed this frame

    bool keyHeld(Key k) const { return keysHeld.count(k) != 0; }
    bool keyDown(Key k) const { return keysDown.count(k) != 0; }
    bool backDown() const { return keyDown(Key::Back); }
};

// One notch of a mouse wheel as a pinch step, in pixels of finger distance.
constexpr float kPinchPixelsPerWheelNotch = 24.0f;

// Turns device events into one InputState per frame; both shells feed it.
class InputBuilder {
public:
    void pointerMove(const Vec2& p);
    void pointerPress(const Vec2& p);
    void pointerRelease(const Vec2& p);
    void touchBegin(int fingerId, const Vec2& p);
    void touchMove(int fingerId, const Vec2& p);
    void touchEnd(int fingerId, const Vec2& p);
    void touchCancel(int fingerId);
    // Fingers currently down, by id, in the order they went down.
    std::vector<int> fingersDown() const;
    std::optional<Vec2> fingerPosition(int fingerId) const;
    // Adds to this frame's pinch step (steps within one frame add up).
    void pinch(float step, const Vec2& center);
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
        bool endQueued = false;
    };
    std::vector<Finger> fingers_;
};

}  // namespace gz
