/*
 * Adds the component, node and box collider types to the registry, with setActive callable on
 * nodes by name, then the render types.
 */
#include "platform/scene/PlatformTypes.h"

#include "platform/input/BoxCollider.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz {

void registerRenderTypes(TypeRegistry& registry);

void registerPlatformTypes(TypeRegistry& r) {
    r.add<Component>("Component");
    auto& node = r.add<Node>("Node");
    TypeInfo<Node>(node).method("setActive", &Node::setActive);
    r.add<BoxCollider, Component>("BoxCollider");
    registerRenderTypes(r);
}

}  // namespace gz
