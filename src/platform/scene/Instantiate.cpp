/*
 * Copies a node tree in passes whose order matters. The first builds every node and a default
 * component for each original, filling a map from originals to copies. Reflected fields follow
 * only once that map is complete, because a field may refer to something later in the tree. The
 * finished tree is then attached, and hooks run last, on components that are whole and in place.
 */
#include "platform/scene/Instantiate.h"

#include "platform/core/EngineAccess.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Scene.h"

namespace gz {
namespace {

struct Copy {
    CopyContext ctx;
    std::vector<std::pair<const Component*, Component*>> components;

    std::unique_ptr<Node> cloneNode(const Node& src) {
        auto dst = std::make_unique<Node>(src.name);
        ctx.map[&src] = dst.get();
        dst->transform.setLocalPosition(src.transform.localPosition());
        dst->transform.setLocalRotation(src.transform.localRotation());
        dst->transform.setLocalScale(src.transform.localScale());
        EngineAccess::setActiveForLoad(*dst, src.activeSelf());
        for (auto& c : src.components()) {
            if (c->isDestroyed()) continue;
            const TypeDesc* t = c->type();
            // A component without a factory gets no map entry and no pair, so neither fields nor
            // hooks are handled for it.
            if (!t || !t->create) {
                Log::engine(std::string("copy: component of unregistered type skipped on ") + src.name);
                continue;
            }
            auto copy = t->create();
            EngineAccess::setEnabledForLoad(*copy, c->enabled());
            ctx.map[c.get()] = copy.get();
            components.emplace_back(c.get(), copy.get());
            EngineAccess::attach(*dst, std::move(copy), false);
        }
        for (auto& ch : src.children())
            if (!ch->isDestroyed()) EngineAccess::adoptChild(*dst, cloneNode(*ch));
        return dst;
    }
};

}  // namespace

Node* instantiate(const Node& original, Node* parent) {
    if (original.isDestroyed()) return nullptr;
    Copy copy;
    std::unique_ptr<Node> root = copy.cloneNode(original);
    for (auto& [src, dst] : copy.components)
        for (const FieldDesc* f : src->type()->allFields()) f->copy(*src, *dst, copy.ctx);
    Node* raw = root.get();
    // Without a parent the copy becomes a root of the original's own scene, even if the original
    // is a child there.
    Scene* scene = parent ? parent->scene() : original.scene();
    if (parent) EngineAccess::adoptChild(*parent, std::move(root));
    else scene->adoptRoot(std::move(root));
    EngineAccess::refreshHierarchyActive(*raw);
    // Held as Refs because an onCreate may destroy components whose turn is still to come. The two
    // loops make every onCreate run before the first activation.
    std::vector<Ref<Component>> refs;
    for (auto& [src, dst] : copy.components) refs.emplace_back(dst);
    for (auto& c : refs)
        if (c) c->onCreate();
    for (auto& c : refs)
        if (c) EngineAccess::syncActivation(*c);
    return raw;
}

}  // namespace gz
