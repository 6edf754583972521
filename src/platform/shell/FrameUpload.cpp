#include "platform/shell/FrameUpload.h"

#include <algorithm>
#include <cstring>

namespace gz {

namespace {

// Rows compared pixel by pixel in a loop the compiler widens: the C library's memcmp goes a byte
// at a time in the page's build.
bool sameRow(const uint32_t* a, const uint32_t* b, int n) {
    uint32_t diff = 0;
    for (int i = 0; i < n; ++i) diff |= a[i] ^ b[i];
    return diff == 0;
}

}  // namespace

PixelRect FrameUpload::changed(const uint32_t* frame, int w, int h) {
    if (w <= 0 || h <= 0) return {};
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (w != width_ || h != height_ || last_.size() != n) {
        last_.assign(frame, frame + n);
        width_ = w, height_ = h;
        return {0, 0, w, h};
    }
    const size_t rowBytes = static_cast<size_t>(w) * sizeof(uint32_t);
    int top = -1, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; ++y) {
        const uint32_t* now = frame + static_cast<size_t>(y) * w;
        uint32_t* was = last_.data() + static_cast<size_t>(y) * w;
        if (sameRow(now, was, w)) continue;
        if (top < 0) top = y;
        bottom = y;
        int a = 0, b = w - 1;
        while (now[a] == was[a]) ++a;
        while (now[b] == was[b]) --b;
        left = std::min(left, a);
        right = std::max(right, b);
        std::memcpy(was, now, rowBytes);
    }
    if (top < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace gz
