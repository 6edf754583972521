#pragma once
// What of a frame has to go to the window's texture: the rectangle in which it differs from the
// frame uploaded last (rows counted from the top, as frames are), empty when nothing changed. A
// phone's browser pays for every uploaded byte, and most frames change a small part or nothing.

#include <cstdint>
#include <vector>

#include "platform/render/Picture.h"

namespace gz {

class FrameUpload {
public:
    // Compares `frame` (w x h pixels) with the last upload and remembers it as the new last one. A
    // new size, or the first frame, is all changed.
    PixelRect changed(const uint32_t* frame, int w, int h);
    // Forgets the last upload (the texture was made anew): the next frame is all changed.
    void reset() { last_.clear(); }

private:
    std::vector<uint32_t> last_;
    int width_ = 0, height_ = 0;
};

}  // namespace gz
