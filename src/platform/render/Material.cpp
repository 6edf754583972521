/*
 * Ties shader names to blend modes through a fixed table. create() and setShader() share one
 * lookup, and setShader() changes name and blend together so the two agree after either outcome.
 */
#include "platform/render/Material.h"

#include <set>

#include "platform/core/Log.h"
#include "platform/core/Redraw.h"

namespace gz {
namespace {
struct ShaderName {
    const char* name;
    BlendMode blend;
};
constexpr ShaderName kShaders[] = {
    {Material::kPlainShader, BlendMode::Over},     {"Sprites/Default", BlendMode::Over},
    {Material::kTextShader, BlendMode::Coverage},  {"Custom/Multiply", BlendMode::Multiply},
    {"Custom/Overlay", BlendMode::Overlay},        {"Custom/Screen", BlendMode::Screen},
    {"Custom/Scan", BlendMode::Scan},
};
// The result points into the constant table, so it stays valid for the whole run; null means the
// name is unknown.
const ShaderName* lookup(const std::string& name) {
    for (auto& s : kShaders)
        if (name == s.name) return &s;
    return nullptr;
}
}  // namespace

Ref<Material> Material::create(const std::string& shaderName) {
    Ref<Material> m = Resources::create<Material>();
    m->setShader(shaderName);
    return m;
}

bool Material::shaderExists(const std::string& name) { return lookup(name) != nullptr; }

bool Material::setShader(const std::string& name) {
    if (name != shaderName_) redraw::mark();
    if (const ShaderName* s = lookup(name)) {
        shaderName_ = name;
        blend_ = s->blend;
        return true;
    }
    // Shared by all materials: insert() reports true for a new name only, so a second material
    // with the same unknown name logs nothing.
    static std::set<std::string> reported;
    if (reported.insert(name).second) Log::engine("unknown shader \"" + name + "\", drawing with " + kPlainShader);
    // The plain name replaces the one asked for, so shaderName() tells what is really drawn.
    shaderName_ = kPlainShader;
    blend_ = BlendMode::Over;
    return false;
}

}  // namespace gz
