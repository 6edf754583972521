#pragma once
// The headless shell: the engine with a virtual screen, frames stepped by the caller (a fixed 1/60 s
// each unless told otherwise), input given as taps, drags, pinches, keys and text, frames rendered
// offscreen.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace gz {

class Engine;
class Picture;
template <class T>
class Ref;

class HeadlessShell {
public:
    explicit HeadlessShell(Engine& engine);

    Engine& engine() { return engine_; }
    InputBuilder& input() { return input_; }

    // Runs `frames` frames with the input given so far (consumed by the first of them).
    void step(int frames = 1);

    // Screen pixels from the bottom-left.
    void tap(const Vec2& screen);
    void press(const Vec2& screen);
    void moveTo(const Vec2& screen);
    void release(const Vec2& screen);
    // Press at `from`, move to `to` in `frames` even steps (one frame each), release.
    void drag(const Vec2& from, const Vec2& to, int frames);
    // Two fingers from (c - d0, c + d0) to (c - d1, c + d1) over `frames` frames.
    void pinch(const Vec2& center, const Vec2& startOffset, const Vec2& endOffset, int frames);
    // One finger event for the next frame (as a script's touch line); an error text when the finger
    // is not in a state to do it (began while down, anything else while up).
    std::string touch(int fingerId, TouchPhase phase, const Vec2& screen);
    void key(Key k);
    void type(const std::string& utf8);

    // World coordinates through the main camera.
    Vec2 worldToScreen(const Vec2& world) const;
    void tapWorld(const Vec2& world) { tap(worldToScreen(world)); }
    void dragWorld(const Vec2& from, const Vec2& to, int frames) { drag(worldToScreen(from), worldToScreen(to), frames); }

    // The last rendered frame as a picture (renders one now if nothing was rendered yet).
    Ref<Picture> grabFrame();
    bool screenshot(const std::string& pngPath);

    // When set, the wall time of every frame stepped, in milliseconds, is appended here.
    std::vector<double>* frameTimes = nullptr;

    // Runs an input script; each error names its line. Returns false on the first error.
    bool runScript(const std::string& file, std::vector<std::string>& errors);
    bool runScriptText(const std::string& text, const std::string& label, std::vector<std::string>& errors);

private:
    Engine& engine_;
    InputBuilder input_;
};

}  // namespace gz
