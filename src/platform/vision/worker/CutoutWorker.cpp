// The page's cut-out program: the vision library and the cut-out's functions alone, run in a Web
// Worker of its own (cutout-worker.pre.js answers the page's messages with these). Kept apart from
// the page's program so that the first visit does not carry the library.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/vision/SubjectCutout.h"

namespace gz {
// The program has no engine, and of the picture's rectangle the cut-out needs this method alone.
PixelRect PixelRect::intersected(const PixelRect& o) const {
    const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const int x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace gz

namespace {
std::string lastError;
}

extern "C" {

// The mask of the subject in an RGBA picture with rows from the bottom (as the app's pictures),
// rows as the picture's; malloc'd, the caller frees it. Null on failure: gzc_error() says why.
EMSCRIPTEN_KEEPALIVE uint8_t* gzc_cutout(const uint8_t* rgba, int width, int height, int hasRect, int x, int y, int w,
                                        int h, int workingSize, int iterations, int findFace) {
    const gz::ImageView view{rgba, width, height, static_cast<size_t>(width) * 4, true};
    gz::CutoutOptions options;
    if (workingSize > 0) options.workingSize = workingSize;
    if (iterations > 0) options.iterations = iterations;
    options.findFace = findFace != 0;
    options.workers = 1;
    std::optional<gz::PixelRect> rect;
    if (hasRect) rect = gz::PixelRect{x, y, w, h};
    gz::Result<gz::AlphaMask> mask = gz::cutOutSubject(view, rect, options);
    if (!mask) {
        lastError = mask.reason();
        return nullptr;
    }
    const gz::AlphaMask& m = mask.value();
    auto* out = static_cast<uint8_t*>(std::malloc(m.alpha.size()));
    if (!out) {
        lastError = "out of memory";
        return nullptr;
    }
    std::memcpy(out, m.alpha.data(), m.alpha.size());
    return out;
}

// The largest face (x, y, width, height into `out`, rows from the bottom); 0 when there is none.
EMSCRIPTEN_KEEPALIVE int gzc_find_face(const uint8_t* rgba, int width, int height, int* out) {
    const std::optional<gz::PixelRect> f =
        gz::findFace(gz::ImageView{rgba, width, height, static_cast<size_t>(width) * 4, true}, 1);
    if (!f) return 0;
    out[0] = f->x, out[1] = f->y, out[2] = f->width, out[3] = f->height;
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* gzc_error() { return lastError.c_str(); }

}  // extern "C"
