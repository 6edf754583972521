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

    static void describe(TypeInfo<Camera>& t);

    // The background written while the scene runs, so the frame is drawn again.
    void setBackground(const Color& c) {
        if (background == c) return;
        background = c;
        redraw::mark();
    }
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

    // Renders the scene now into the target (or the screen frame when none), then runs the
    // onAfterRender hooks of the components on this camera's node.
    void render();
};

}  // namespace gz
