/*
 * Walks a live node tree and turns it into a Data document, which can then be printed as JSON
 * text. The scene and single-node entry points each clear the error list and set up a short-lived
 * Impl, which recurses through nodes, their components and their reflected fields. Field writers
 * receive that Impl as their WriteContext, so a field holding a reference can call back into
 * refFor for its text. Faults collect in errors_ while the walk goes on, so a returned tree may be
 * partial and callers need to look at errors() as well.
 */
#include "platform/io/SceneWriter.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/io/Assets.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Scene.h"

namespace gz {

namespace {

// Recurses by value kind. The ordered JSON type keeps members in the order they were added; if a
// key occurs twice, the later value replaces the earlier one in its first position.
nlohmann::ordered_json toJson(const Data& d) {
    switch (d.kind) {
        case Data::Kind::Null: return nullptr;
        case Data::Kind::Bool: return d.boolean;
        case Data::Kind::Number:
            // Keeps whole numbers free of a fraction: 3 prints as 3, where the double would print
            // as 3.0.
            if (d.integral) return static_cast<int64_t>(d.number);
            return d.number;
        case Data::Kind::String: return d.text;
        case Data::Kind::Array: {
            auto a = nlohmann::ordered_json::array();
            for (auto& item : d.items) a.push_back(toJson(item));
            return a;
        }
        case Data::Kind::Object: {
            auto o = nlohmann::ordered_json::object();
            for (auto& [k, v] : d.members) o[k] = toJson(v);
            return o;
        }
    }
    return nullptr;
}

Data object() {
    Data d;
    d.kind = Data::Kind::Object;
    return d;
}

// The live nodes among `list` that carry `name`.
template <class List>
size_t namesake(const List& list, const std::string& name) {
    size_t n = 0;
    for (auto& item : list)
        if (!item->isDestroyed() && item->name == name) ++n;
    return n;
}

}  // namespace

struct SceneWriter::Impl : WriteContext {
    SceneWriter& owner;
    const Scene* scene = nullptr;  // writing a whole scene: paths start at its roots
    const Node* top = nullptr;     // writing one node: paths are relative to it

    explicit Impl(SceneWriter& o) : owner(o) {}

    // "@A/B" for a node inside what is being written, when every step of the path is unambiguous.
    std::string nodeRef(const Node& n) {
        std::vector<const Node*> chain;
        for (const Node* p = &n; p; p = p->parent()) {
            // The top node itself is not put in the chain, so a reference to it leaves the chain
            // empty and comes out as plain "@".
            if (p == top) break;
            chain.push_back(p);
        }
        // Without a top the chain holds at least n, so back() is valid; with one, it is empty only
        // when n is the top. A walk that reached a root without meeting the top ends at a null
        // parent and counts as outside.
        bool inside = top ? (chain.empty() || chain.back()->parent() == top) : chain.back()->parent() == nullptr;
        if (!inside) return {};
        // Nodes of another scene also end at a root, so the scene has to be compared too. This
        // also ensures scene is not null before its roots are searched below.
        if (!top && (!scene || chain.back()->scene() != scene)) return {};
        std::string path;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Node* step = *it;
            size_t same = step->parent() ? namesake(step->parent()->children(), step->name)
                                         : namesake(scene->roots(), step->name);
            // Two live siblings named "Coin" give a count of 2, so neither they nor anything
            // beneath them can be referenced. Names containing a path separator are refused
            // because the text would split in the wrong place.
            if (same != 1 || step->name.empty() || step->name.find_first_of("/#.") != std::string::npos) return {};
            path += (path.empty() ? "" : "/") + step->name;
        }
        return "@" + path;
    }

    std::string refFor(const Object& o) override {
        if (auto* n = dynamic_cast<const Node*>(&o)) return nodeRef(*n);
        if (auto* c = dynamic_cast<const Component*>(&o)) {
            const TypeDesc* t = c->type();
            // The text carries only a type name, so just the component that getByType returns can
            // be named; a second one of the same type on the node gets no reference.
            if (!t || !c->node() || c->node()->getByType(*t) != c) return {};
            std::string at = nodeRef(*c->node());
            return at.empty() ? at : at + "#" + t->name;
        }
        if (std::string name = AppObjects::nameOf(o); !name.empty()) return "asset:" + name;
        return Assets::pathOf(o);
    }

    void error(const Node& n, const std::string& what) { owner.errors_.push_back(n.path() + ": " + what); }

    Data component(const Component& c) {
        const TypeDesc* type = c.type();
        Data out = object();
        // A reflected field called "type" would collide with the key that names the component's
        // type, so that key changes to "component".
        bool typeIsField = type->findField("type") != nullptr;
        out.members.push_back({typeIsField ? "component" : "type", fieldio::textData(type->name)});
        if (!c.enabled()) {
            // Data's boolean starts as false, so setting the kind is enough.
            Data off;
            off.kind = Data::Kind::Bool;
            out.members.push_back({"enabled", off});
        }
        for (const FieldDesc* f : type->allFields()) {
            Data value;
            std::string err;
            // A failed field is reported and omitted, and the remaining fields are still written.
            if (!f->write || !f->write(c, value, *this, err)) {
                error(*c.node(), type->name + "." + f->name + ": " + (err.empty() ? "no writer" : err));
                continue;
            }
            out.members.push_back({f->name, std::move(value)});
        }
        return out;
    }

    Data node(const Node& n) {
        Data out = object();
        out.members.push_back({"name", fieldio::textData(n.name)});
        if (!n.activeSelf()) {
            Data off;
            off.kind = Data::Kind::Bool;
            out.members.push_back({"active", off});
        }
        Vec3 p = n.transform.localPosition(), s = n.transform.localScale();
        Quat r = n.transform.localRotation();
        out.members.push_back({"position", fieldio::arrayData({p.x, p.y, p.z})});
        out.members.push_back({"rotation", fieldio::arrayData({r.x, r.y, r.z, r.w})});
        out.members.push_back({"scale", fieldio::arrayData({s.x, s.y, s.z})});
        Data comps;
        comps.kind = Data::Kind::Array;
        for (auto& c : n.components()) {
            if (c->isDestroyed()) continue;
            // component() dereferences the type unchecked, so this test must come first. Types
            // without a create function are left out as well.
            if (!c->type() || !c->type()->create) {
                error(n, std::string("a component of unregistered type ") + c->Object::typeName() + " is left out");
                continue;
            }
            comps.items.push_back(component(*c));
        }
        if (!comps.items.empty()) out.members.push_back({"components", std::move(comps)});
        Data children;
        children.kind = Data::Kind::Array;
        for (auto& ch : n.children())
            if (!ch->isDestroyed()) children.items.push_back(node(*ch));
        if (!children.items.empty()) out.members.push_back({"children", std::move(children)});
        return out;
    }
};

Data SceneWriter::writeScene(const Scene& scene) {
    errors_.clear();
    Impl impl(*this);
    impl.scene = &scene;
    Data out = object();
    out.members.push_back({"scene", fieldio::textData(scene.name)});
    Data nodes;
    nodes.kind = Data::Kind::Array;
    for (auto& r : scene.roots())
        if (!r->isDestroyed()) nodes.items.push_back(impl.node(*r));
    out.members.push_back({"nodes", std::move(nodes)});
    return out;
}

Data SceneWriter::writeNode(const Node& node) {
    errors_.clear();
    Impl impl(*this);
    impl.scene = node.scene();
    impl.top = &node;
    return impl.node(node);
}

bool SceneWriter::saveScene(const Scene& scene, const std::string& file) {
    Data d = writeScene(scene);
    // The text is complete before the file is opened, because opening truncates it: an exception
    // during conversion leaves the old file intact.
    std::string text = toText(d);
    std::vector<std::string> kept = errors_;
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    // Flushing here brings out write errors that buffering would otherwise hide until the stream
    // closes.
    if (!f || !(f << text) || !f.flush()) {
        errors_ = kept;
        errors_.push_back(file + ": cannot write the file");
        return false;
    }
    // True means only that the file was written; errors() may still list fields or components that
    // were left out.
    return true;
}

std::string SceneWriter::toText(const Data& d) { return toJson(d).dump(2) + "\n"; }

}  // namespace gz
