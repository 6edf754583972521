#pragma once
// Registration of the engine's own types (nodes, colliders, renderers, cameras, UI elements).

namespace gz {
class TypeRegistry;
void registerPlatformTypes(TypeRegistry& registry);
}  // namespace gz
