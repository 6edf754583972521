#pragma once
// A red rectangle outline over a sprite, set by four fractions of the sprite's world size (bound to
// sliders). The outline is centred on the world origin, not on the sprite's position.

#include <vector>

#include "platform/core/Component.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

class CropLineRenderer : public Component {
public:
    Ref<SpriteRenderer> spriteRenderer;

    static void describe(TypeInfo<CropLineRenderer>& t);

    void onStart() override;
    void onFrame() override { redraw(); }

    void setOffsetX(float v);
    void setOffsetY(float v);
    void setSizeWidth(float v);
    void setSizeHeight(float v);

    LineRenderer* getOutline() const { return outline.get(); }
    const std::vector<Vec3>& getPositions() const { return positions; }

private:
    void redraw();

    Ref<LineRenderer> outline;
    // (x0, y0, x1, y1) as fractions of the sprite's world width and height.
    float x0 = 0, y0 = 1, x1 = 1, y1 = 0;
    std::vector<Vec3> positions = std::vector<Vec3>(5, Vec3{0, 0, -0.02f});
};

}  // namespace gz
