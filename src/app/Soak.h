#pragma once
// The random-input soak: taps (on interactive nodes and anywhere), drags, pinches, key presses and
// typed text from a seeded generator, run headless on whatever scene is loaded. It stops at the
// first frame that takes longer than the hang limit, or at the first engine error line in the log,
// and names the seed so the run can be replayed exactly.

#include <cstdint>
#include <string>

namespace gz {

class HeadlessShell;

struct SoakOptions {
    int frames = 3000;
    uint32_t seed = 1;
    double hangSeconds = 2.0;
};

struct SoakResult {
    int framesRun = 0;
    bool failed = false;
    std::string reason;  // set when failed
};

SoakResult runSoak(HeadlessShell& shell, const SoakOptions& options);

// True for the log lines that report an engine fault (a scene file error, a missing scene, shader or
// font, a failed encode) rather than ordinary engine news such as a scene load.
bool isEngineErrorLine(const std::string& line);

}  // namespace gz
