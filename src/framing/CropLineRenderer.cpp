/*
 * Draws a closed rectangle over a sprite from four edge fractions. The setters store a fraction
 * and redraw at once, and the frame callback redraws too, so the outline follows a sprite whose
 * bounds change. onStart must run before a line shows; until then redraw only updates the stored
 * positions.
 */
#include "framing/CropLineRenderer.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void CropLineRenderer::describe(TypeInfo<CropLineRenderer>& t) {
    t.field("spriteRenderer", &CropLineRenderer::spriteRenderer)
        .method("setOffsetX", &CropLineRenderer::setOffsetX)
        .method("setOffsetY", &CropLineRenderer::setOffsetY)
        .method("setSizeWidth", &CropLineRenderer::setSizeWidth)
        .method("setSizeHeight", &CropLineRenderer::setSizeHeight);
}

void CropLineRenderer::onStart() {
    auto* line = node()->add<LineRenderer>();
    line->setWidths(0.05f, 0.05f);
    line->material().setShader(Material::kPlainShader);
    line->setColors(Color::red(), Color::red());
    outline = line;
    positions.assign(5, Vec3{0, 0, -0.02f});
    // Starting selects the whole sprite again, so fractions set earlier are lost.
    x0 = 0, y0 = 1, x1 = 1, y1 = 0;
    line->setPositions(positions);
}

void CropLineRenderer::setOffsetX(float v) {
    x0 = v;
    redraw();
}

void CropLineRenderer::setOffsetY(float v) {
    y0 = v;
    redraw();
}

void CropLineRenderer::setSizeWidth(float v) {
    x1 = v;
    redraw();
}

void CropLineRenderer::setSizeHeight(float v) {
    y1 = v;
    redraw();
}

void CropLineRenderer::redraw() {
    if (!spriteRenderer) return;
    const Vec2 size = spriteRenderer->bounds().size.xy();
    const Vec2 corners[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    // Taking off half the size centres the outline: on a 4 by 2 sprite, x0 = 0 and y0 = 1 give the
    // corner (-2, 1).
    for (size_t i = 0; i < 5; ++i)
        positions[i] = {size.x * corners[i].x - size.x / 2, size.y * corners[i].y - size.y / 2, positions[i].z};
    if (outline) outline->setPositions(positions);
}

}  // namespace gz
