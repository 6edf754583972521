#pragma once
// Draws a sprite on its node: a tint whose alpha is the opacity, a horizontal mirror, and its own
// material whose shader can be swapped by name.

#include <memory>

#include "platform/core/Redraw.h"
#include "platform/render/Drawable.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

namespace gz {

template <class T>
class TypeInfo;
namespace scan {
struct State;
}

class SpriteRenderer : public Drawable {
public:
    // Read as plain values; written only through the setters below, so the frame is drawn again.
    redraw::Field<Ref<Sprite>, SpriteRenderer> sprite;
    redraw::Field<Color, SpriteRenderer> color = Color::white();
    redraw::Field<bool, SpriteRenderer> flipX = false;
    // Draws only between these world heights (a band the width of the view); equal: no clip.
    float clipBottom = 0, clipTop = 0;

    static void describe(TypeInfo<SpriteRenderer>& t);

    void setSprite(const Ref<Sprite>& s) { redraw::assign(sprite.v_, s); }
    void setColor(const Color& c) { redraw::assign(color.v_, c); }
    void setAlpha(float a) { setColor({color->r, color->g, color->b, a}); }
    void setFlipX(bool f) { redraw::assign(flipX.v_, f); }
    // Scene files and copies reach the fields through these.
    const Ref<Sprite>& getSprite() const { return sprite; }
    const Color& getColor() const { return color; }
    bool getFlipX() const { return flipX; }

    // The renderer's own material (made on first use, shader "Sprites/Default").
    Material& material();
    bool hasOwnMaterial() const { return static_cast<bool>(material_); }
    void setShader(const std::string& name) { material().setShader(name); }
    const std::string& shaderName() const;
    // Scene files name the shader as a field.
    std::string getShaderField() const { return shaderName(); }
    void setShaderField(std::string name) { setShader(name); }

    // Axis-aligned world box around the drawn quad (zero size without a sprite).
    Bounds bounds() const;
    void collect(DrawContext& ctx) override;

private:
    Ref<Material> material_;
    std::shared_ptr<scan::State> scan_;  // kept while the material is in the Scan blend
};

}  // namespace gz
