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
    // Renders `camera`'s view into a buffer of width x height (premultiplied ARGB32, rows from the top).
    void renderView(Engine& engine, const Camera& camera, uint32_t* frame, int width, int height);

    static Renderer* current();

    bool hasFrame() const { return !frame_.empty(); }
    int frameWidth() const { return frameWidth_; }
    int frameHeight() const { return frameHeight_; }
    const std::vector<uint32_t>& frame() const { return frame_; }
    // The screen frame as a new RGBA picture (the caller destroys it).
    Ref<Picture> frameAsPicture() const;
    // Bands the frame is split into (0: one per worker).
    int bands = 0;
    Compositor& compositor() { return *compositor_; }

private:
    std::unique_ptr<Compositor> compositor_;
    std::vector<uint32_t> frame_;
    int frameWidth_ = 0, frameHeight_ = 0;
    std::vector<DrawOp> ops_;
};

}  // namespace gz
