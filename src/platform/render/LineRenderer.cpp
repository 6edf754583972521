/*
 * Turns a list of points into tinted quads for the frame's draw list. collect() maps the points
 * into frame space, repeats the first one at the end for a loop, and emits a polygon per segment
 * whose widths and tint follow the segment's place in the line. The material is made on the first
 * call to material().
 */
#include "platform/render/LineRenderer.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void LineRenderer::describe(TypeInfo<LineRenderer>& t) {
    t.field("positions", &LineRenderer::positions)
        .field("startWidth", &LineRenderer::startWidth)
        .field("endWidth", &LineRenderer::endWidth)
        .field("startColor", &LineRenderer::startColor)
        .field("endColor", &LineRenderer::endColor)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .field("loop", &LineRenderer::loop)
        .field("sortingOrder", &LineRenderer::sortingOrder);
}

Material& LineRenderer::material() {
    if (!material_) material_ = Material::create();
    return *material_;
}

static Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void LineRenderer::collect(DrawContext& ctx) {
    size_t n = positions.size();
    if (n < 2) return;
    Affine2 toFrame = useWorldSpace ? ctx.worldToFrame : ctx.worldToFrame * transform().worldMatrix().affine2();
    std::vector<Vec2> pts;
    pts.reserve(n + 1);
    for (auto& p : positions) pts.push_back(toFrame.apply(p.xy()));
    if (loop) pts.push_back(pts.front());
    // At least 1, since fewer than two points returned early; a loop of 3 points holds 4 entries
    // and so 3 segments.
    size_t segments = pts.size() - 1;
    // One quad per segment, with square joins from a half-width extension at each end.
    for (size_t i = 0; i < segments; ++i) {
        // Progress counts segments, not distance: with 4 segments the second runs from 0.25 to 0.5
        // however long it is.
        float t0 = static_cast<float>(i) / static_cast<float>(segments);
        float t1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        float w0 = (startWidth + (endWidth - startWidth) * t0) * ctx.pixelsPerUnit * 0.5f;
        float w1 = (startWidth + (endWidth - startWidth) * t1) * ctx.pixelsPerUnit * 0.5f;
        Vec2 a = pts[i], b = pts[i + 1];
        Vec2 d = b - a;
        float len = d.length();
        // Repeated points leave no direction to divide by, so the segment is skipped while its
        // share of the progress still passes.
        if (len <= 0) continue;
        Vec2 u = d / len;
        Vec2 nrm{-u.y, u.x};
        Vec2 a0 = a - u * w0, b0 = b + u * w1;
        DrawOp op;
        op.kind = DrawOp::Kind::Polygon;
        op.polygon = {a0 + nrm * w0, b0 + nrm * w1, b0 - nrm * w1, a0 - nrm * w0};
        op.tint = mix(startColor, endColor, (t0 + t1) * 0.5f);
        ctx.ops->push_back(std::move(op));
    }
}

}  // namespace gz
