/*
 * Keeps all timed routines in one unsorted list and, once a frame, runs those that are due. Due
 * times are absolute, counted from the last time given to setNow or run. A pass drops dead
 * routines, collects the ids that are due, then looks each id up again before calling it, since an
 * earlier action may have stopped it, deactivated its owner or moved the list's storage.
 */
#include "platform/scene/Routines.h"

#include <algorithm>
#include <limits>

#include "platform/core/Component.h"
#include "platform/core/Redraw.h"

namespace gz {

static uint32_t deactivationsOf(const Component* owner) {
    return owner && owner->node() ? owner->node()->deactivationCount() : 0;
}

Routines::Id Routines::wait(Component* owner, float seconds, std::function<void()> action) {
    // The interval of -1 marks a single run; repeat clamps its interval to 0 or more, so the two
    // kinds cannot be confused.
    Item it{nextId_++, Ref<Component>(owner), deactivationsOf(owner), now_ + std::max(0.0f, seconds), -1.0f,
            std::move(action), {}};
    items_.push_back(std::move(it));
    return items_.back().id;
}

Routines::Id Routines::repeat(Component* owner, float interval, std::function<bool()> step) {
    Item it{nextId_++, Ref<Component>(owner), deactivationsOf(owner), now_ + std::max(0.0f, interval),
            std::max(0.0f, interval), {}, std::move(step)};
    items_.push_back(std::move(it));
    return items_.back().id;
}

void Routines::stop(Id id) {
    std::erase_if(items_, [id](const Item& i) { return i.id == id; });
}

void Routines::stopAll(const Component* owner) {
    std::erase_if(items_, [owner](const Item& i) { return i.owner.get() == owner; });
}

bool Routines::dead(const Item& i) {
    Component* c = i.owner.get();
    return !c || !c->node() || !c->node()->activeInHierarchy() || c->node()->deactivationCount() != i.deactivations;
}

double Routines::nextDue() const {
    double earliest = std::numeric_limits<double>::infinity();
    for (auto& i : items_) earliest = std::min(earliest, i.due);
    return earliest;
}

void Routines::prune() {
    std::erase_if(items_, [](const Item& i) { return dead(i); });
}

void Routines::run(double now) {
    now_ = now;
    prune();
    // Routines started by an action wait for a later frame; take the due ones first.
    std::vector<Id> due;
    // The small tolerance absorbs rounding in summed frame times, which could otherwise delay a
    // routine by a whole frame.
    for (auto& i : items_)
        if (i.due <= now + 1e-9) due.push_back(i.id);
    if (!due.empty()) redraw::mark();  // routines animate fields directly
    for (Id id : due) {
        auto it = std::find_if(items_.begin(), items_.end(), [id](const Item& i) { return i.id == id; });
        if (it == items_.end() || dead(*it)) continue;
        if (it->interval < 0) {
            // Moved out and erased before the call, so the action can add or stop routines without
            // touching the item it came from.
            auto action = std::move(it->once);
            items_.erase(it);
            action();
        } else {
            auto step = it->step;  // the step may stop or add routines
            bool done = step();
            auto again = std::find_if(items_.begin(), items_.end(), [id](const Item& i) { return i.id == id; });
            if (again == items_.end()) continue;
            // The next due time counts from the last one, not from now, so lateness does not add
            // up: interval 0.5, due at 1.0 and run at 1.02, comes next at 1.5. The minimum step
            // moves an interval of 0 forward.
            if (done)
                items_.erase(again);
            else
                again->due += std::max(again->interval, 1e-6f);
        }
    }
}

}  // namespace gz
