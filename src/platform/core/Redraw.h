#pragma once
// What is on screen changed: the engine's own setters (placement, activity, the tree, components,
// drawing fields, pictures, cameras, the screen size) call redraw::mark(), and the renderer draws
// a frame only when the count moved since the last one. A frame in which nothing was marked reuses
// the last one. Code that writes a drawing field directly calls mark() itself.

#include <atomic>
#include <cstdint>
#include <utility>

namespace gz::redraw {

inline std::atomic<uint64_t> marks{1};

inline void mark() { marks.fetch_add(1, std::memory_order_relaxed); }
inline uint64_t count() { return marks.load(std::memory_order_relaxed); }

// Writes a drawing field, marking only when the value differs from the one already there.
template <class T, class U>
inline void assign(T& field, U&& value) {
    if (field == value) return;
    field = std::forward<U>(value);
    mark();
}

// A drawing field anyone may read but only its owner may write, so every change goes through the
// owner's setter (which marks the frame) and none can slip past it. Reads look like the value itself:
// it converts to `const T&`, compares with a T, and `->` reaches through (a Ref's target, or the
// value's members).
template <class T, class Owner>
class Field {
public:
    Field() = default;
    // Implicit, so default member initialisers read as the plain value.
    Field(const T& v) : v_(v) {}
    Field(const Field&) = default;

    const T& value() const { return v_; }
    // A Ref's raw pointer, as `ref.get()` gives it.
    auto get() const requires requires(const T& t) { t.get(); }
    { return v_.get(); }
    operator const T&() const { return v_; }
    decltype(auto) operator->() const {
        if constexpr (requires(const T& t) { t.operator->(); })
            return (v_);  // a Ref: its own -> reaches the target
        else
            return &v_;
    }
    explicit operator bool() const requires requires(const T& t) { static_cast<bool>(t); }
    { return static_cast<bool>(v_); }
    friend bool operator==(const Field& f, const T& v) { return f.v_ == v; }
    friend bool operator==(const Field& a, const Field& b) { return a.v_ == b.v_; }

private:
    friend Owner;
    Field& operator=(const Field&) = default;
    T v_{};
};

}  // namespace gz::redraw
