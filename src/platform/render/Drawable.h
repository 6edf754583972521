#pragma once
// Anything the renderer draws: sprite renderers, lines, text labels, image elements.

#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Compositor.h"

namespace gz {

class WorkerPool;

struct DrawContext {
    Affine2 worldToFrame;  // world units to frame pixels (origin top-left, y down)
    float pixelsPerUnit;   // frame pixels per world unit
    int frameWidth, frameHeight;
    std::vector<DrawOp>* ops;
    WorkerPool* workers = nullptr;  // for per-layer pixel work (the scan look); none: on this thread
};

template <class T>
class TypeInfo;

class Drawable : public Component {
public:
    int sortingOrder = 0;
    // The render layer (0..31): a camera draws only the layers in its mask, so that a capture can
    // leave out what is there only for editing (handles, outlines).
    int renderLayer = 0;

    static void describe(TypeInfo<Drawable>& t);
    bool inLayers(uint32_t mask) const { return renderLayer >= 0 && renderLayer < 32 && (mask >> renderLayer) & 1u; }
    // Appends this element's layers to ctx.ops.
    virtual void collect(DrawContext& ctx) = 0;
};

}  // namespace gz
