#pragma once
// A list of code callbacks that one slot of a component holds: assigning replaces the list, `+=`
// appends, calling runs them in the order added. Used for the toolkit's code-side hooks, which scene
// data never sees (they are not reflected).

#include <functional>
#include <utility>
#include <vector>

namespace gz {

template <class... Args>
class CallbackList {
public:
    using Fn = std::function<void(Args...)>;

    CallbackList& operator=(Fn fn) {
        assign(std::move(fn));
        return *this;
    }
    CallbackList& operator+=(Fn fn) {
        add(std::move(fn));
        return *this;
    }

    // Replaces every callback by this one (an empty function clears the slot).
    void assign(Fn fn) {
        calls_.clear();
        add(std::move(fn));
    }
    void add(Fn fn) {
        if (fn) calls_.push_back(std::move(fn));
    }
    void clear() { calls_.clear(); }
    bool empty() const { return calls_.empty(); }
    size_t size() const { return calls_.size(); }

    // Runs a copy, so a callback may re-wire the slot without upsetting this call.
    void operator()(Args... args) const {
        if (calls_.empty()) return;
        auto copy = calls_;
        for (auto& fn : copy) fn(args...);
    }

private:
    std::vector<Fn> calls_;
};

}  // namespace gz
