#pragma once
// Draws a sprite on its node: a tint whose alpha is the opacity, a horizontal mirror, and its own
// material whose shader can be swapped by name.

#include "platform/core/Redraw.h"
#include "platform/render/Drawable.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

namespace gz {

template <class T>
class TypeInfo;

class SpriteRenderer : public Drawable {
public:
    Ref<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false;
    // Draws only between these world heights (a band the width of the view); equal: no clip.
    float clipBottom = 0, clipTop = 0;

    static void describe(TypeInfo<SpriteRenderer>& t);

    // Fields written while the scene runs go through these, so the frame is drawn again.
    void setSprite(const Ref<Sprite>& s) { redraw::assign(sprite, s); }
    void setColor(const Color& c) { redraw::assign(color, c); }
    void setAlpha(float a) { setColor({color.r, color.g, color.b, a}); }
    void setFlipX(bool f) { redraw::assign(flipX, f); }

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
};

}  // namespace gz
