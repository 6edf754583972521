/*
 * Builds the shared outline style and draws it around a sprite whose size init() stored.
 * Activation and each frame only resend the five points, so a new sprite needs another init().
 */
#include "workspace/FrameForSticker.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

std::array<Vec3, 5> outlinePoints(const Vec2& s, float z) {
    const float w = s.x / 2, h = s.y / 2;
    return {Vec3{-w, h, z}, Vec3{w, h, z}, Vec3{w, -h, z}, Vec3{-w, -h, z}, Vec3{-w, h, z}};
}

LineRenderer* addOutlineLine(Node& node) {
    auto* line = node.add<LineRenderer>();
    line->setWidths(0.04f, 0.04f);
    const Color orange = Color32{244, 85, 27, 255}.toColor();
    line->setColors(orange, orange);
    line->material().setShader(Material::kPlainShader);
    line->setUseWorldSpace(false);
    return line;
}

void FrameForSticker::describe(TypeInfo<FrameForSticker>& t) {
    t.field("target", &FrameForSticker::target)
        .field("zOrder", &FrameForSticker::zOrder)
        .method("init", &FrameForSticker::init);
}

// Call before the item's scale and rotation are applied: the bounds are in world units but the
// line is drawn in local space, so a later measurement would count the scale twice.
void FrameForSticker::init() {
    if (target)
        if (auto* r = target->get<SpriteRenderer>()) size = r->bounds().size.xy();
    if (!line) line = addOutlineLine(*node());
    onFrame();
}

void FrameForSticker::onFrame() {
    if (!target || !line) return;
    vertex = outlinePoints(size, zOrder);
    line->setPositions({vertex.begin(), vertex.end()});
}

}  // namespace gz
