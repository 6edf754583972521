#pragma once
// Anything the renderer draws: sprite renderers, lines, text labels, image elements.

#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Compositor.h"

namespace gz {

struct DrawContext {
    Affine2 worldToFrame;  // world units to frame pixels (origin top-left, y down)
    float pixelsPerUnit;   // frame pixels per world unit
    int frameWidth, frameHeight;
    std::vector<DrawOp>* ops;
};

class Drawable : public Component {
public:
    int sortingOrder = 0;
    // Appends this element's layers to ctx.ops.
    virtual void collect(DrawContext& ctx) = 0;
};

}  // namespace gz
