/*
 * Holds a line's points and look as public fields, with setters that pass each change through
 * redraw::assign. collect() reads the fields afresh on each call, so no derived geometry has to be
 * kept in step.
 */
#pragma once
// A polyline: positions (local or world space), a width and colour interpolated from start to end.

#include <vector>

#include "platform/core/Redraw.h"
#include "platform/render/Drawable.h"
#include "platform/render/Material.h"

namespace gz {

template <class T>
class TypeInfo;

class LineRenderer : public Drawable {
public:
    std::vector<Vec3> positions;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    // True takes the points as world positions; false first carries them through the object's own
    // world matrix.
    bool useWorldSpace = true;
    bool loop = false;

    static void describe(TypeInfo<LineRenderer>& t);
    void setPositions(std::vector<Vec3> p) { redraw::assign(positions, std::move(p)); }
    void setWidths(float start, float end) {
        redraw::assign(startWidth, start);
        redraw::assign(endWidth, end);
    }
    void setColors(const Color& start, const Color& end) {
        redraw::assign(startColor, start);
        redraw::assign(endColor, end);
    }
    void setUseWorldSpace(bool w) { redraw::assign(useWorldSpace, w); }
    Material& material();
    void collect(DrawContext& ctx) override;

private:
    // Null until material() is first called.
    Ref<Material> material_;
};

}  // namespace gz
