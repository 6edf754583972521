/*
 * Drives the app with random taps, drags, pinches, keys and text, and stops at the first engine
 * fault found in the log. One generator, seeded from the options, makes all the choices, so adding
 * or removing a draw changes everything that follows for a given seed. After each round of input
 * the shell steps a few frames and the new log lines are checked. Meanwhile a watchdog thread,
 * stamped by a hook between frames, ends the process if the stamps stop coming.
 */
#include "app/Soak.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/input/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/shell/HeadlessShell.h"

namespace gz {

namespace {

using Clock = std::chrono::steady_clock;

// Aborts the process when one frame runs longer than the limit: a hang never returns to the soak loop,
// so only another thread can see it.
class Watchdog {
public:
    Watchdog(double limitSeconds, uint32_t seed) : limit_(limitSeconds), seed_(seed) {
        // The first stamp must come before the thread starts: with last_ still 0, the time held
        // would count from the clock's epoch and could pass the limit at once.
        stamp();
        thread_ = std::thread([this] { watch(); });
    }
    ~Watchdog() {
        // The thread sees the flag after its current sleep, so the join can take about 50 ms.
        stop_ = true;
        thread_.join();
    }
    void stamp() { last_ = Clock::now().time_since_epoch().count(); }
    void setFrame(int n) { frame_ = n; }

private:
    void watch() {
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            auto now = Clock::now().time_since_epoch().count();
            double held = std::chrono::duration<double>(Clock::duration(now - last_.load())).count();
            if (held > limit_) {
                std::fprintf(stderr, "soak: frame %d took more than %.1f s (hang); replay with --seed %u\n",
                             frame_.load(), limit_, seed_);
                std::fflush(stderr);
                // The main thread is stuck, so a normal exit with its cleanup cannot be relied on.
                // _Exit skips destructors and exit handlers, which is why the message is flushed
                // by hand first.
                std::_Exit(3);
            }
        }
    }
    double limit_;
    uint32_t seed_;
    std::atomic<Clock::rep> last_{0};
    std::atomic<int> frame_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

const Key kKeys[] = {Key::Left, Key::Right, Key::Up, Key::Down, Key::Back, Key::Enter, Key::Backspace,
                     Key::Delete, Key::Tab, Key::Home, Key::End, Key::Space};

const char* const kTexts[] = {"a", "Zażółć gęślą jaźń", "Hello!", "12", " ", "\n", "ÄÖÜß", "\xF0\x9F\x98\x80",
                              "#", "\\", "\"quoted\"", "a very long line of text that goes on and on and on"};

// Centres of the colliders a user could press now.
std::vector<Vec2> pressablePoints(Engine& engine) {
    std::vector<Vec2> out;
    engine.scene().forEachNode(
        [&](Node& n) {
            if (auto* c = n.get<BoxCollider>(); c && c->enabled()) out.push_back(c->bounds().center.xy());
        },
        false);
    return out;
}

}  // namespace

// A line counts only if it starts with the engine's tag and also contains one of the fragments.
// "[engine] unknown shader x" is a fault; the same words without the tag are not.
bool isEngineErrorLine(const std::string& line) {
    static const char* const kFaults[] = {".json",           "scene not found",       "unknown shader",
                                          "Font: cannot",    "has no scalable",       "PNG encoding failed",
                                          "copy: component", "No platform services"};
    if (line.rfind("[engine] ", 0) != 0) return false;
    for (const char* f : kFaults)
        if (line.find(f) != std::string::npos) return true;
    return false;
}

SoakResult runSoak(HeadlessShell& shell, const SoakOptions& o) {
    SoakResult result;
    Engine& engine = shell.engine();
    std::mt19937 rng(o.seed);
    // n must be above 0, as it is the divisor; the result runs from 0 to n - 1.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    auto unit = [&] { return std::uniform_real_distribution<float>(0, 1)(rng); };
    float w = static_cast<float>(engine.windowWidth()), h = static_cast<float>(engine.screenHeight());
    auto anywhere = [&] { return Vec2{unit() * w, unit() * h}; };

    Watchdog watchdog(o.hangSeconds, o.seed);
    engine.betweenFrames.push_back([&] {
        watchdog.stamp();
        watchdog.setFrame(static_cast<int>(engine.frameCount()));
    });
    // Starts at the log's present end, so faults logged before the soak are not blamed on it.
    size_t logSeen = Log::lines().size();
    auto checkLog = [&] {
        const auto& lines = Log::lines();
        for (; logSeen < lines.size(); ++logSeen)
            if (isEngineErrorLine(lines[logSeen])) {
                result.failed = true;
                result.reason = "engine error in the log: " + lines[logSeen];
                return false;
            }
        return true;
    };

    uint64_t start = engine.frameCount();
    // The frame count is tested only between rounds, so framesRun can end above o.frames. A quit
    // request ends the run early without marking it as failed.
    while (static_cast<int>(engine.frameCount() - start) < o.frames && !engine.quitRequested()) {
        // The roll sets the mix: 30 in 100 press a collider, 15 tap anywhere, 12 drag, 5 pinch, 8
        // send a key and 5 type text. Rolls from 75 up send nothing and just let frames pass.
        int roll = pick(100);
        if (roll < 30) {
            auto points = pressablePoints(engine);
            // With no collider to press, pick is not called, since it would divide by zero, and
            // the tap goes to a random place instead.
            Vec2 world = points.empty() ? Vec2{} : points[pick(static_cast<int>(points.size()))];
            if (points.empty()) shell.tap(anywhere());
            else shell.tapWorld(world);
        } else if (roll < 45) {
            shell.tap(anywhere());
        } else if (roll < 57) {
            shell.drag(anywhere(), anywhere(), 1 + pick(20));
        } else if (roll < 62) {
            Vec2 c = anywhere();
            // The added 20 keeps both distances clear of zero. With w at 400 they lie between 20
            // and 220, so the offsets passed on are 10 to 110.
            float d0 = 20 + unit() * w * 0.5f, d1 = 20 + unit() * w * 0.5f;
            shell.pinch(c, {d0 / 2, 0}, {d1 / 2, 0}, 1 + pick(15));
        } else if (roll < 70) {
            int k = pick(static_cast<int>(std::size(kKeys)));
            shell.key(kKeys[k]);
        } else if (roll < 75) {
            shell.type(kTexts[pick(static_cast<int>(std::size(kTexts)))]);
        }
        shell.step(1 + pick(4));
        if (!checkLog()) break;
    }
    // The hook refers to the local watchdog and must go before this function returns. It is
    // removed as the last entry, so hooks added during the run must be gone by now.
    engine.betweenFrames.pop_back();
    result.framesRun = static_cast<int>(engine.frameCount() - start);
    return result;
}

}  // namespace gz
