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

}  // namespace gz::redraw
