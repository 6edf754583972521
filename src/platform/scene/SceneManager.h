#pragma once
// Loading scenes by name. A load requested during a frame happens at the start of the next frame
// (step 2 of the frame order), so the rest of the current frame still runs on the old scene; a
// second request in the same frame replaces the first.

#include <optional>
#include <functional>
#include <string>
#include <vector>

namespace gz {

class Engine;
class Node;

class SceneManager {
public:
    explicit SceneManager(Engine& engine) : engine_(engine) {}

    void requestLoad(const std::string& name);
    const std::optional<std::string>& pendingLoad() const { return pending_; }
    // The file a scene name maps to ("dev/toolkit" -> <dir>/dev/toolkit.json), or "" if none exists.
    std::string fileFor(const std::string& name) const;
    bool exists(const std::string& name) const { return !fileFor(name).empty(); }
    // Replaces the scene now: every node but the kept ones is destroyed, the new scene is built and its
    // hooks run. Errors are logged; on failure the scene is left empty (but kept nodes stay).
    bool loadNow(const std::string& name);
    // Engine: performs the pending request, if any.
    void applyPending();
    // Asked before a pending scene is loaded: false keeps the request waiting (the page holds a
    // scene back until the files it shows have arrived). None: every load goes ahead.
    std::function<bool(const std::string&)> mayLoad;

private:
    Engine& engine_;
    std::optional<std::string> pending_;
};

}  // namespace gz
