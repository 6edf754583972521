#pragma once
// The scene side of rendering: collects every visible drawable, orders it (sorting order, then z from
// far to near, then tree order) and hands the layers to the compositor.

#include <memory>
#include <vector>

#include "platform/render/Compositor.h"
#include "platform/render/Picture.h"
#include "platform/scene/Engine.h"

namespace gz {

class Camera;

class Renderer : public RenderStage {
public:
    explicit Renderer(int threads = 2);
    ~Renderer() override;

    // Renders the main camera into the screen frame (or its target), then its after-render hooks.
    void renderFrame(Engine& engine) override;
    // Renders `camera`'s view of the render layers in `layers` into a buffer of width x height
    // (premultiplied ARGB32, rows from the top, `strideBytes` apart; 0: width * 4).
    // With `rowCount` > 0 only the rows [firstRow, firstRow + rowCount) of that frame are drawn, the
    // buffer holding just those.
    void renderView(Engine& engine, const Camera& camera, uint32_t* frame, int width, int height,
                    uint32_t layers = ~0u, int firstRow = 0, int rowCount = 0, int strideBytes = 0);
    // renderView into a frame of its own, read back as a new straight-alpha picture (see Camera::capture)
    // of the rows drawn.
    Ref<Picture> capture(Engine& engine, const Camera& camera, int width, int height, uint32_t layers,
                         int firstRow = 0, int rowCount = 0);

    static Renderer* current();

    bool hasFrame() const { return !frame_.empty(); }
    int frameWidth() const { return frameWidth_; }
    int frameHeight() const { return frameHeight_; }
    const std::vector<uint32_t>& frame() const { return frame_; }
    // The screen frame as a new RGBA picture (the caller destroys it).
    Ref<Picture> frameAsPicture() const;
    // Draws the next frame even if nothing was marked changed.
    void invalidate() { drawnMarks_ = 0; }
    // Frames drawn since the start (reused ones not counted).
    uint64_t framesDrawn() const { return framesDrawn_; }
    // Bands the frame is split into (0: one per worker).
    int bands = 0;
    Compositor& compositor() { return *compositor_; }
    // The layers of the last view rendered, back to front (for comparisons and tools).
    const std::vector<DrawOp>& lastOps() const { return ops_; }

private:
    // The screen beside a view narrower than it, in the camera's background.
    void fillSides(const Camera& camera, int viewX, int viewWidth);
    void drawRing(const Rect& viewPx, int viewX, int viewWidth);
    std::unique_ptr<Compositor> compositor_;
    std::vector<uint32_t> frame_;
    int frameWidth_ = 0, frameHeight_ = 0;
    std::vector<DrawOp> ops_;
    Compositor::RowsDone rowsDone_;   // a capture's read-back of the rows just drawn
    uint64_t drawnMarks_ = 0;         // redraw::count() when the screen frame was last drawn
    const Camera* drawnCamera_ = nullptr;
    int drawnBands_ = 0;
    bool ringDrawn_ = false;  // the focus ring was drawn over the last screen frame
    // The screen frame being rendered: none (a capture or a camera's target), all of it, or only
    // what changed since the last one.
    enum class Screen { None, All, Changes } screen_ = Screen::None;
    uint64_t framesDrawn_ = 0;
};

}  // namespace gz
