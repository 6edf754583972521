#pragma once
// A material: the shader a renderer draws with, looked up by name.
//
// Known shaders: "Sprites/Default" (straight-alpha over), "GUI/Text Shader" (fills the sprite's
// coverage with the tint), "Custom/Multiply", "Custom/Overlay", "Custom/Screen", "Custom/Scan" (ScanLook.h). An unknown name is
// logged once and drawn with the plain sprite shader.

#include <string>

#include "platform/core/Resource.h"
#include "platform/render/Compositor.h"

namespace gz {

class Material : public Resource {
public:
    static Ref<Material> create(const std::string& shaderName = kPlainShader);
    static constexpr const char* kPlainShader = "Sprites/Default";
    static constexpr const char* kTextShader = "GUI/Text Shader";

    const std::string& shaderName() const { return shaderName_; }
    BlendMode blend() const { return blend_; }
    // Swaps the shader by name; false (and the plain shader) for an unknown name.
    bool setShader(const std::string& name);
    static bool shaderExists(const std::string& name);

    const char* typeName() const override { return "Material"; }

protected:
    Material() = default;

private:
    friend class Resources;
    std::string shaderName_ = kPlainShader;
    BlendMode blend_ = BlendMode::Over;
};

}  // namespace gz
