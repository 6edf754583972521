#pragma once
// An orthographic camera looking along +z. The orthographic size is half the visible height in world
// units; the aspect is the width over the height of what it renders into (the screen or its target).

#include "platform/core/Redraw.h"
#include "platform/render/RenderTarget.h"
#include "platform/scene/Engine.h"

namespace gz {

template <class T>
class TypeInfo;

class Camera : public Viewpoint {
public:
    float orthographicSize = 5.0f;
    Color background{0.05f, 0.07f, 0.09f, 1.0f};
    Ref<RenderTarget> targetTexture;
    // The render layers this camera draws, one bit each (all by default).
    uint32_t layerMask = ~0u;

    static void describe(TypeInfo<Camera>& t);

    // The background written while the scene runs, so the frame is drawn again.
    void setBackground(const Color& c) { redraw::assign(background, c); }
    void setOrthographicSize(float s) { redraw::assign(orthographicSize, s); }
    void setTargetTexture(const Ref<RenderTarget>& t) { redraw::assign(targetTexture, t); }
    static Camera* main();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }
    // Visible height and width in world units.
    float viewHeight() const { return 2.0f * orthographicSize; }
    float viewWidth() const { return viewHeight() * aspect(); }

    Vec3 screenToWorld(const Vec2& screenPx) const override;
    Vec2 worldToScreen(const Vec3& world) const override;
    // World units to pixels of what the camera renders into (origin top-left, y down).
    Affine2 worldToFrame() const;

    // World units to pixels of a frame of width x height showing this camera's view.
    Affine2 worldToFrame(int width, int height) const;

    // Renders the scene now into the target (or the screen frame when none), then runs the
    // onAfterRender hooks of the components on this camera's node.
    void render();

    // Renders this camera's view of the layers in `layers` into an offscreen frame of width x
    // height (any size; the view keeps its height in world units) and hands it back as a new
    // straight-alpha picture the caller destroys (not yet applied: apply() it to draw it). The screen
    // frame and the target are untouched, so the main camera goes on refreshing the screen. None
    // without a renderer.
    Ref<Picture> capture(int width, int height, uint32_t layers) const;
    Ref<Picture> capture(int width, int height) const { return capture(width, height, layerMask); }
    // Only the rows [firstRow, firstRow + rowCount) (from the top) of that capture, drawn as they
    // would be in it: a picture of width x rowCount. None when the rows lie outside the frame.
    Ref<Picture> captureRows(int width, int height, int firstRow, int rowCount) const;

    // Scene files list the layers by number: "layers": [0, 2].
    std::vector<int32_t> getLayersField() const;
    void setLayersField(std::vector<int32_t> layers);
};

}  // namespace gz
