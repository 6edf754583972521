/*
 * Plays input into the engine without a window, from direct calls or from a text script. Gestures
 * are queued in input_, and step() turns what is queued into one engine frame at a time. The
 * complete gestures (tap, drag, pinch, key, type) run their own frames, while the single pointer
 * and finger events only queue and need a later step(). A script is read line by line, each
 * command mapped onto these same methods, and the first line that fails ends the run with a
 * message giving its number. Screenshots come from the engine's render stage, when that is a
 * Renderer.
 */
#include "platform/shell/HeadlessShell.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/input/BoxCollider.h"
#include "platform/render/Picture.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneManager.h"

namespace gz {

HeadlessShell::HeadlessShell(Engine& engine) : engine_(engine) {}

// Runs the frames back to back with no sleep; zero or fewer runs none. When frameTimes is set,
// each frame appends its wall time in milliseconds, which includes building the input.
void HeadlessShell::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        engine_.frame(input_.next());
        if (frameTimes)
            frameTimes->push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
}

// Press, move and release only queue the event. The caller must step() between them if the engine
// is to see them in separate frames.
void HeadlessShell::press(const Vec2& p) { input_.pointerPress(p); }
void HeadlessShell::moveTo(const Vec2& p) { input_.pointerMove(p); }
void HeadlessShell::release(const Vec2& p) { input_.pointerRelease(p); }

// The press and the release go into two separate frames, so the engine sees the pointer held
// before it sees it let go.
void HeadlessShell::tap(const Vec2& p) {
    input_.pointerPress(p);
    step();
    input_.pointerRelease(p);
    step();
}

// Takes frames + 2 engine frames: one for the press, one for each move, one for the release. From
// (0,0) to (100,0) in 4 frames, the moves land at x = 25, 50, 75 and 100, six frames in all.
void HeadlessShell::drag(const Vec2& from, const Vec2& to, int frames) {
    // Zero or a negative count becomes one move, which also keeps the division for t away from
    // zero.
    frames = std::max(1, frames);
    input_.pointerPress(from);
    step();
    for (int i = 1; i <= frames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(frames);
        input_.pointerMove(from + (to - from) * t);
        step();
    }
    input_.pointerRelease(to);
    step();
}

// d0 and d1 are offsets from the centre to one finger, so half the finger distance. The fingers
// sit at c - d and c + d, which keeps their midpoint on c while d runs in equal parts from d0 to
// d1.
void HeadlessShell::pinch(const Vec2& c, const Vec2& d0, const Vec2& d1, int frames) {
    frames = std::max(1, frames);
    input_.touchBegin(0, c - d0);
    input_.touchBegin(1, c + d0);
    step();
    for (int i = 1; i <= frames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(frames);
        Vec2 d = d0 + (d1 - d0) * t;
        input_.touchMove(0, c - d);
        input_.touchMove(1, c + d);
        step();
    }
    // Both fingers lift before the one step, so no frame is run with a single finger left down.
    input_.touchEnd(1, c + d1);
    input_.touchEnd(0, c - d1);
    step();
}

// As with a tap, the press and the release each get their own frame.
void HeadlessShell::key(Key k) {
    input_.keyPress(k);
    step();
    input_.keyRelease(k);
    step();
}

void HeadlessShell::type(const std::string& utf8) {
    input_.typeText(utf8);
    step();
}

Vec2 HeadlessShell::worldToScreen(const Vec2& world) const {
    // The camera measures from the view's edge; the screen may be wider than the view.
    Viewpoint* v = engine_.mainView();
    // Without a main view the world point is taken as view pixels as it stands; the view offset is
    // added either way.
    Vec2 s = v ? v->worldToScreen(Vec3{world, 0}) : world;
    return {s.x + static_cast<float>(engine_.viewOffsetX()), s.y};
}

// Empty when the render stage is unset or is not a Renderer. A frame the renderer already holds is
// reused, and one is drawn here only when there is none yet.
Ref<Picture> HeadlessShell::grabFrame() {
    auto* r = dynamic_cast<Renderer*>(engine_.renderStage);
    if (!r) return {};
    if (!r->hasFrame()) r->renderFrame(engine_);
    return r->frameAsPicture();
}

bool HeadlessShell::screenshot(const std::string& path) {
    Ref<Picture> p = grabFrame();
    if (!p) {
        Log::engine("screenshot: nothing rendered");
        return false;
    }
    std::vector<uint8_t> png = p->encodePng();
    // The encoded bytes are all that is needed from here on, so the picture goes before the file
    // is opened and no return below has to release it.
    p->destroy();
    std::ofstream f(path, std::ios::binary);
    if (!f || !f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()))) {
        Log::engine("screenshot: cannot write " + path);
        return false;
    }
    Log::engine("screenshot: " + path);
    return true;
}

// The file's path becomes the label in front of the line number in error messages; an unreadable
// file is reported without a number.
bool HeadlessShell::runScript(const std::string& file, std::vector<std::string>& errors) {
    std::ifstream f(file);
    if (!f) {
        errors.push_back(file + ": cannot read the script");
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return runScriptText(ss.str(), file, errors);
}

// Names must match exactly, case included, and k is left alone when none does. The plus key is
// spelled "plus" because '+' separates held keys in the script's key command.
static bool keyByName(const std::string& n, Key& k) {
    static const std::pair<const char*, Key> names[] = {
        {"left", Key::Left},     {"right", Key::Right},         {"up", Key::Up},         {"down", Key::Down},
        {"back", Key::Back},     {"escape", Key::Back},         {"enter", Key::Enter},   {"backspace", Key::Backspace},
        {"delete", Key::Delete}, {"tab", Key::Tab},             {"home", Key::Home},     {"end", Key::End},
        {"space", Key::Space},   {"[", Key::BracketLeft},       {"]", Key::BracketRight},
        {"shift", Key::Shift},   {"ctrl", Key::Control},        {"d", Key::D},           {"plus", Key::Plus},
        {"minus", Key::Minus},   {"undo", Key::Undo},           {"redo", Key::Redo}};
    for (auto& [name, key] : names)
        if (n == name) {
            k = key;
            return true;
        }
    return false;
}

static bool phaseByName(const std::string& n, TouchPhase& phase) {
    static const std::pair<const char*, TouchPhase> names[] = {{"began", TouchPhase::Began},
                                                               {"moved", TouchPhase::Moved},
                                                               {"stationary", TouchPhase::Stationary},
                                                               {"ended", TouchPhase::Ended},
                                                               {"cancelled", TouchPhase::Canceled}};
    for (auto& [name, p] : names)
        if (n == name) {
            phase = p;
            return true;
        }
    return false;
}

// A frame count from a script: a whole number small enough to run (a typo like 1e10 would hang).
static bool frameCount(float v, int min, int& out) {
    constexpr float kMaxFrames = 1'000'000;
    // 2.5 is refused because its floor is 2, and NaN and infinity fail the first test, so the cast
    // below only gets whole numbers in range.
    if (!std::isfinite(v) || v < static_cast<float>(min) || v > kMaxFrames || v != std::floor(v)) return false;
    out = static_cast<int>(v);
    return true;
}

// Returns an empty string when the event is accepted, otherwise the reason. Began needs a finger
// that is up, every other phase one that is down. No frame is run, so several fingers can change
// in the same frame.
std::string HeadlessShell::touch(int id, TouchPhase phase, const Vec2& p) {
    std::vector<int> down = input_.fingersDown();
    bool isDown = std::find(down.begin(), down.end(), id) != down.end();
    if (id < 0) return "a finger id is 0 or more";
    if (phase == TouchPhase::Began) {
        if (isDown) return "finger " + std::to_string(id) + " is already down";
        input_.touchBegin(id, p);
        return {};
    }
    if (!isDown) return "finger " + std::to_string(id) + " is not down";
    switch (phase) {
        case TouchPhase::Moved:
            input_.touchMove(id, p);
            break;
        case TouchPhase::Stationary:
            // Staying put queues nothing; the given position is only checked against where the
            // finger already is.
            if (input_.fingerPosition(id) != p) return "a stationary finger stays where it is";
            break;
        case TouchPhase::Ended:
            input_.touchEnd(id, p);
            break;
        default:
            // Only Canceled is meant to arrive here, Began having returned above; the position is
            // not used.
            input_.touchCancel(id);
            break;
    }
    return {};
}

bool HeadlessShell::runScriptText(const std::string& text, const std::string& label, std::vector<std::string>& errors) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Returns false so that a command can report and leave in a single return statement.
    auto fail = [&](const std::string& msg) {
        errors.push_back(label + ":" + std::to_string(number) + ": " + msg);
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream in(line);
        std::string cmd;
        // A line whose first word starts with '#' is a comment; '#' elsewhere is text ("type #1").
        if (!(in >> cmd) || cmd[0] == '#') continue;
        // Reads exactly n numbers and refuses anything after them: "tap 10 20 30" fails because
        // "30" is left over.
        auto numbers = [&](int n, std::vector<float>& out) {
            out.resize(n);
            for (auto& v : out)
                if (!(in >> v)) return false;
            std::string extra;
            return !(in >> extra);
        };
        std::vector<float> v;
        if (cmd == "tap") {
            if (!numbers(2, v)) return fail("usage: tap X Y");
            tap({v[0], v[1]});
        } else if (cmd == "tapw") {
            if (!numbers(2, v)) return fail("usage: tapw X Y (world units)");
            tapWorld({v[0], v[1]});
        } else if (cmd == "tap-node") {
            std::string path;
            if (!(in >> path)) return fail("usage: tap-node PATH");
            Node* n = engine_.scene().find(path);
            if (!n || !n->activeInHierarchy()) return fail("no active node \"" + path + "\"");
            // The collider's centre, or the drawn sprite's for menu entries, which menus hit by geometry.
            Vec2 world;
            if (auto* c = n->get<BoxCollider>()) world = c->bounds().center.xy();
            else if (auto* r = n->get<SpriteRenderer>(); r && r->sprite) world = r->bounds().center.xy();
            else return fail("node \"" + path + "\" has neither a collider nor a sprite");
            // The spot goes to the log, so a run on a real screen can touch the very same place.
            Vec2 at = worldToScreen(world);
            // The buffer bounds the log text: with a very long path the end of the message is cut.
            char line[160];
            std::snprintf(line, sizeof line, "tap-node %s at %.1f %.1f", path.c_str(), at.x, at.y);
            Log::engine(line);
            tapWorld(world);
        } else if (cmd == "drag") {
            int frames = 0;
            if (!numbers(5, v) || !frameCount(v[4], 1, frames)) return fail("usage: drag X1 Y1 X2 Y2 FRAMES");
            drag({v[0], v[1]}, {v[2], v[3]}, frames);
        } else if (cmd == "pinch") {
            int frames = 0;
            if (!numbers(5, v) || !frameCount(v[4], 1, frames))
                return fail("usage: pinch CX CY D0 D1 FRAMES (finger distance in pixels)");
            // The script gives full finger distances and pinch() takes half, so D0 = 100 and D1 =
            // 300 move the fingers from 50 to 150 pixels either side of CX, along a horizontal
            // line.
            pinch({v[0], v[1]}, {v[2] / 2, 0}, {v[3] / 2, 0}, frames);
        } else if (cmd == "touch") {
            std::string idText, phaseText;
            TouchPhase phase;
            const char* usage = "usage: touch ID began|moved|stationary|ended|cancelled X Y";
            // The coordinates are required in every phase, even for a cancelled finger.
            if (!(in >> idText >> phaseText) || !phaseByName(phaseText, phase) || !numbers(2, v)) return fail(usage);
            char* end = nullptr;
            long id = std::strtol(idText.c_str(), &end, 10);
            // Text left after the digits, as in "1x", is refused along with ids outside 0 to 9.
            if (*end != 0 || id < 0 || id > 9) return fail(usage);
            if (std::string why = touch(static_cast<int>(id), phase, {v[0], v[1]}); !why.empty()) return fail(why);
        } else if (cmd == "wheel") {
            if (!numbers(3, v)) return fail("usage: wheel NOTCHES X Y (positive: zoom in)");
            // Runs no frame, as with touch: a later command that steps, such as "wait 1", carries
            // it to the engine.
            input_.pinch(v[0] * kPinchPixelsPerWheelNotch, {v[1], v[2]});
        } else if (cmd == "key") {
            // Keys held together are joined by '+': shift+tab, ctrl+d.
            std::string name;
            std::vector<Key> keys;
            const char* usage = "usage: key NAME[+NAME] (left right up down back enter backspace ...)";
            if (!(in >> name)) return fail(usage);
            // "shift+tab" gives "shift" from 0 to 5, then "tab" from 6 to 9, and start becomes 10,
            // past the size. The <= lets a trailing '+' produce an empty name, which is then
            // refused as unknown.
            for (size_t start = 0; start <= name.size();) {
                size_t plus = name.find('+', start);
                if (plus == std::string::npos) plus = name.size();
                Key k;
                if (!keyByName(name.substr(start, plus - start), k)) return fail(usage);
                keys.push_back(k);
                start = plus + 1;
            }
            // All keys go down before the step, so the engine gets the combination in one frame.
            for (Key k : keys) input_.keyPress(k);
            step();
            for (Key k : keys) input_.keyRelease(k);
            step();
        } else if (cmd == "type") {
            std::string rest;
            std::getline(in, rest);
            // Only the space that separates the command from its text is dropped; further leading
            // spaces are typed.
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            // "\n" in a script types a line feed.
            std::string out;
            for (size_t i = 0; i < rest.size(); ++i) {
                // A backslash before any other character, or at the end of the line, is typed as
                // it is.
                if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == 'n') {
                    out += '\n';
                    ++i;
                } else {
                    out += rest[i];
                }
            }
            type(out);
        } else if (cmd == "wait") {
            int frames = 0;
            if (!numbers(1, v) || !frameCount(v[0], 0, frames)) return fail("usage: wait FRAMES (0 to 1000000)");
            step(frames);
        } else if (cmd == "screenshot") {
            std::string path;
            if (!(in >> path)) return fail("usage: screenshot PATH");
            if (!screenshot(path)) return fail("could not write the screenshot " + path);
        } else if (cmd == "expect-scene") {
            std::string name;
            if (!(in >> name)) return fail("usage: expect-scene NAME");
            if (engine_.scene().name != name) return fail("expected scene \"" + name + "\", got \"" + engine_.scene().name + "\"");
        } else if (cmd == "expect-log") {
            std::string rest;
            std::getline(in, rest);
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            if (!Log::contains(rest)) return fail("no log line contains \"" + rest + "\"");
        } else {
            return fail("unknown command \"" + cmd + "\"");
        }
    }
    return true;
}

}  // namespace gz
