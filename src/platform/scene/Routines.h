#pragma once
// Timed routines on the main thread: wait some seconds then act, or act at an interval until done.
// A routine belongs to a component and stops when that component's node is deactivated or the
// component is destroyed (checked every frame before anything is due). A deactivation ends it even
// when the node is active again by the time the check runs.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Object.h"

namespace gz {

class Component;

class Routines {
public:
    using Id = uint64_t;
    // Runs `action` once, `seconds` from now (0: at the routine phase of this or the next frame).
    Id wait(Component* owner, float seconds, std::function<void()> action);
    // Runs `step` every `interval` seconds (first after one interval) until it returns true.
    Id repeat(Component* owner, float interval, std::function<bool()> step);
    void stop(Id id);
    void stopAll(const Component* owner);
    size_t count() const { return items_.size(); }
    // When the earliest routine is due, in the engine's time; infinity when none waits.
    double nextDue() const;

    // Engine: runs what is due at time `now`.
    void run(double now);
    // Drops routines whose owner is gone or whose node is inactive.
    void prune();
    void setNow(double now) { now_ = now; }
    void clear() { items_.clear(); }

private:
    struct Item {
        Id id;
        Ref<Component> owner;
        uint32_t deactivations;  // the owner node's count when the routine began
        double due;
        float interval;  // < 0: once
        std::function<void()> once;
        std::function<bool()> step;
    };
    static bool dead(const Item& i);
    std::vector<Item> items_;
    Id nextId_ = 1;
    double now_ = 0;
};

}  // namespace gz
