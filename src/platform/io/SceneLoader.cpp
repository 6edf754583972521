/*
 * Builds nodes and components from JSON scene and prefab files, and checks such files without
 * running them. Text is parsed into a Data tree; a first pass creates nodes and components from it
 * and queues their fields, and a second pass fills the fields once the whole tree stands, so a
 * reference may point forwards or backwards in the file. Creation and activation hooks come last,
 * when the fields are set. Problems are collected as messages with file and path, and loading goes
 * on with whatever is still usable. Two further walks read the Data tree alone, to list what a
 * scene needs and to verify scene names.
 */
#include "platform/io/SceneLoader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/EngineAccess.h"
#include "platform/core/Log.h"
#include "platform/io/Assets.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"

namespace gz {

namespace {

// Objects keep their keys in file order, so fields are applied as written.
void toData(const nlohmann::ordered_json& j, Data& d) {
    using T = nlohmann::ordered_json::value_t;
    // Expects a fresh Data: array slots are resized, but object members are appended and the
    // integral flag is only ever set. That flag keeps 1 apart from 1.0, since both are stored as a
    // double.
    switch (j.type()) {
        case T::null: d.kind = Data::Kind::Null; break;
        case T::boolean:
            d.kind = Data::Kind::Bool;
            d.boolean = j.get<bool>();
            break;
        case T::number_integer:
        case T::number_unsigned:
            d.kind = Data::Kind::Number;
            d.number = j.get<double>();
            d.integral = true;
            break;
        case T::number_float:
            d.kind = Data::Kind::Number;
            d.number = j.get<double>();
            break;
        case T::string:
            d.kind = Data::Kind::String;
            d.text = j.get<std::string>();
            break;
        case T::array:
            d.kind = Data::Kind::Array;
            d.items.resize(j.size());
            for (size_t i = 0; i < j.size(); ++i) toData(j[i], d.items[i]);
            break;
        case T::object:
            d.kind = Data::Kind::Object;
            d.members.reserve(j.size());
            for (auto it = j.begin(); it != j.end(); ++it) {
                d.members.push_back({it.key(), Data{}});
                // The recursion adds to the new member's own lists, not to d.members, so the
                // reference from back() stays valid while it runs.
                toData(it.value(), d.members.back().second);
            }
            break;
        default: d.kind = Data::Kind::Null; break;
    }
}

// Reads the bytes unchanged, without newline translation. If the file cannot be opened, out is
// left as it was.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

// The deepest nesting of arrays and objects in JSON text, counting no further than past `limit`.
int jsonNestingDepth(const std::string& text, int limit) {
    // Brackets inside strings do not count, so {"a":["[["]} has depth 2. Unbalanced text is not
    // judged here; the parser rejects it afterwards.
    int depth = 0, deepest = 0;
    bool inString = false;
    // The scan stops as soon as the limit is passed: with limit 2, the text [[[[ returns 3, which
    // is enough for the caller's comparison.
    for (size_t i = 0; i < text.size() && deepest <= limit; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Keys that files may use for remarks: "comment" itself and names that begin with "$". They are
// exempt from the unknown-key errors.
bool isComment(const std::string& key) { return key == "comment" || (!key.empty() && key[0] == '$'); }

}  // namespace

bool SceneLoader::parse(const std::string& text, Data& out, std::string& error) {
    // The loader and the checks walk the document recursively; a hostile file nested thousands
    // deep would overflow the stack there, so it is refused before it is parsed.
    if (const int depth = jsonNestingDepth(text, kMaxNesting); depth > kMaxNesting) {
        error = "nested deeper than " + std::to_string(kMaxNesting) + " levels";
        return false;
    }
    nlohmann::ordered_json j;
    try {
        j = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors and numbers no double holds (1e400) alike.
        error = e.what();
        return false;
    }
    // out is filled only after the whole text has parsed, so a failed parse leaves it untouched.
    toData(j, out);
    return true;
}

// Holds the working state of one load and serves as the context through which field readers
// resolve references, arguments and methods. It must live until resolveAll has finished, because
// the queued work points into its documents and contexts.
struct SceneLoader::Impl : LoadContext {
    struct Ctx {
        std::string file;            // label used in messages
        Node* root = nullptr;        // prefab root ("@" names it)
        std::vector<Node*> roots;    // scene top level
    };
    // The fields of one component, waiting for the tree to be complete. data points into a
    // document held by docs, and ctx decides what "@" paths in the values are relative to.
    struct PendingFields {
        Component* component;
        const Data* data;
        std::string path;
        Ctx* ctx;
    };
    // One entry of a "set" or "events" object. base is the node that carries the entry and the
    // start of the path in key; ctx is the file it was written in, which governs references inside
    // the value.
    struct PendingOverride {
        Node* base;
        std::string key;
        const Data* value;
        std::string path;
        Ctx* ctx;
    };

    SceneLoader& owner;
    Scene& scene;
    // Contexts and documents are held by unique_ptr so that their addresses stay the same when the
    // vectors grow; the queues below keep raw pointers to them.
    std::vector<std::unique_ptr<Ctx>> ctxs;
    std::vector<std::unique_ptr<Data>> docs;
    std::vector<PendingFields> pending;
    std::vector<PendingOverride> overrides;
    Ctx* current = nullptr;  // context of the reference being resolved
    // Number of prefab documents now being built inside one another; buildNode uses it to end
    // endless inclusion.
    int prefabDepth = 0;

    Impl(SceneLoader& o, Scene& s) : owner(o), scene(s) {}

    // Records the problem and returns, leaving the caller to skip the smallest broken part. One
    // load can thus report many mistakes, in the form "menu.json: nodes[2].scale: message".
    void error(const Ctx& ctx, const std::string& path, const std::string& msg) {
        owner.errors_.push_back(ctx.file + ": " + (path.empty() ? "" : path + ": ") + msg);
    }

    // Shortens a path for messages: with scene folder "scenes", the file "scenes/ui/menu.json"
    // becomes "ui/menu.json". A relative path that starts with a dot, as "../x.json" does, means
    // the file lies outside that folder, so the next one is tried and the full path is the last
    // resort.
    std::string label(const std::string& file) const {
        for (auto& dir : scene.engine().sceneDirs()) {
            std::error_code ec;
            auto rel = std::filesystem::relative(file, dir, ec);
            if (!ec && !rel.empty() && rel.native()[0] != '.') return rel.string();
        }
        return file;
    }

    // The returned tree belongs to docs and lasts as long as this Impl, which the pointers queued
    // by addComponents and buildNode rely on. On failure it returns null with the reason in err.
    const Data* loadDoc(const std::string& file, std::string& err) {
        std::string text;
        if (!readFile(file, text)) {
            err = "cannot read file";
            return nullptr;
        }
        auto d = std::make_unique<Data>();
        if (!parse(text, *d, err)) return nullptr;
        docs.push_back(std::move(d));
        return docs.back().get();
    }

    // The first scene folder that has the file wins, so the order of sceneDirs decides between
    // prefabs of the same name. An empty result means not found or a path containing "..".
    std::string findPrefab(const std::string& rel) const {
        if (rel.find("..") != std::string::npos) return {};
        for (auto& dir : scene.engine().sceneDirs()) {
            auto p = std::filesystem::path(dir) / rel;
            std::error_code ec;
            if (std::filesystem::is_regular_file(p, ec)) return p.string();
        }
        return {};
    }

    // Touches just the keys that are present. On a prefab instance the node already has the
    // prefab's values, and those not named here are kept. A malformed key is reported and the
    // remaining ones are still applied.
    bool readTransform(Node& n, const Data& d, Ctx& ctx, const std::string& path) {
        std::string err;
        bool ok = true;
        if (const Data* p = d.find("position")) {
            Vec3 v;
            if (FieldTraits<Vec3>::read(*p, v, *this, err)) n.transform.setLocalPosition(v);
            else ok = false, error(ctx, path + ".position", err);
        }
        if (const Data* r = d.find("rotation")) {
            Quat q;
            if (FieldTraits<Quat>::read(*r, q, *this, err)) n.transform.setLocalRotation(q);
            else ok = false, error(ctx, path + ".rotation", err);
        }
        if (const Data* s = d.find("scale")) {
            // A single number scales all three axes alike: 2 gives {2, 2, 2}. Otherwise an array
            // is read into values that start at 1.
            if (s->isNumber()) {
                float f = static_cast<float>(s->number);
                n.transform.setLocalScale({f, f, f});
            } else {
                float v[3] = {1, 1, 1};
                if (fieldio::numbers(*s, v, 2, 3, err)) n.transform.setLocalScale({v[0], v[1], v[2]});
                else ok = false, error(ctx, path + ".scale", err);
            }
        }
        if (const Data* a = d.find("active")) {
            if (a->isBool()) EngineAccess::setActiveForLoad(n, a->boolean);
            else ok = false, error(ctx, path + ".active", "expected a boolean");
        }
        if (const Data* nm = d.find("name")) {
            if (nm->isString()) n.name = nm->text;
            else ok = false, error(ctx, path + ".name", "expected a string");
        }
        return ok;
    }

    // Creates or finds the component of each entry and queues its fields; it doesn't read them
    // yet, because a reference may name a node that is built later. A bad entry is reported and
    // skipped without losing the ones after it.
    void addComponents(Node& n, const Data& list, Ctx& ctx, const std::string& path, bool mergeIntoExisting) {
        if (!list.isArray()) {
            error(ctx, path, "expected an array of components");
            return;
        }
        for (size_t i = 0; i < list.items.size(); ++i) {
            const Data& c = list.items[i];
            std::string cpath = path + "[" + std::to_string(i) + "]";
            if (!c.isObject()) {
                error(ctx, cpath, "expected a component object");
                continue;
            }
            // "component" names the type when the component has a field called "type" itself.
            const Data* t = c.find("component");
            if (!t) t = c.find("type");
            if (!t || !t->isString()) {
                error(ctx, cpath, "missing \"type\"");
                continue;
            }
            const TypeDesc* type = TypeRegistry::global().find(t->text);
            // A registered type without a create function cannot be made from a file and is
            // reported like an unknown one.
            if (!type || !type->create) {
                error(ctx, cpath + ".type", "unknown type \"" + t->text + "\"");
                continue;
            }
            Component* comp = mergeIntoExisting ? n.getByType(*type) : nullptr;
            // On a prefab instance an entry changes the prefab's component of that type rather
            // than adding a second. The lookup can yield a component of a different exact type,
            // and then a new one is attached after all.
            if (!comp || comp->type() != type) {
                auto owned = type->create();
                // The raw pointer is taken before ownership moves to the node, since the queue
                // below needs it.
                comp = owned.get();
                EngineAccess::attach(n, std::move(owned), false);
            }
            // The enabled state is set before the hooks run, so syncActivation later works with
            // the state written in the file.
            if (const Data* en = c.find("enabled")) {
                if (en->isBool()) EngineAccess::setEnabledForLoad(*comp, en->boolean);
                else error(ctx, cpath + ".enabled", "expected a boolean");
            }
            pending.push_back({comp, &c, cpath, &ctx});
        }
    }

    // Builds one node with its whole subtree and hands it to the caller, unattached. Null means
    // the node could not be made and the reason was recorded; the caller drops that node and goes
    // on with its siblings.
    std::unique_ptr<Node> buildNode(const Data& d, const std::string& path, Ctx& ctx) {
        if (!d.isObject()) {
            error(ctx, path, "expected a node object");
            return nullptr;
        }
        static const char* known[] = {"name", "active", "position", "rotation", "scale", "components",
                                      "children", "prefab", "set", "events"};
        for (auto& [k, v] : d.members) {
            bool ok = isComment(k);
            for (auto* kn : known) ok = ok || k == kn;
            // A misspelt key is reported, but the node is built all the same, so further mistakes
            // below it show up in the same run.
            if (!ok) error(ctx, path + "." + k, "unknown key \"" + k + "\"");
        }
        std::unique_ptr<Node> node;
        if (const Data* pf = d.find("prefab")) {
            if (!pf->isString()) {
                error(ctx, path + ".prefab", "expected a prefab file path");
                return nullptr;
            }
            std::string file = findPrefab(pf->text);
            if (file.empty()) {
                error(ctx, path + ".prefab", "prefab not found: \"" + pf->text + "\"");
                return nullptr;
            }
            // A prefab that includes itself would recurse without end. The first instance is
            // checked at depth 0, so 17 levels are accepted and the 18th, at depth 17, is refused.
            if (prefabDepth > 16) {
                error(ctx, path + ".prefab", "prefabs nested too deep (a prefab includes itself?)");
                return nullptr;
            }
            std::string err;
            const Data* doc = loadDoc(file, err);
            // The context is made before the document is checked, so that a read or syntax error
            // is reported under the prefab's name and not under the file that uses it.
            auto pctx = std::make_unique<Ctx>();
            pctx->file = label(file);
            Ctx* pc = pctx.get();
            ctxs.push_back(std::move(pctx));
            if (!doc) {
                error(*pc, "", err);
                return nullptr;
            }
            ++prefabDepth;
            // The prefab's content is built in its own context, so its "@" paths start at its own
            // root wherever the instance is placed.
            node = buildNode(*doc, "", *pc);
            --prefabDepth;
            if (!node) return nullptr;
            // The root is known only now, yet fields queued during the build already point to this
            // context. They see the root because they are resolved later.
            pc->root = node.get();
        } else {
            node = std::make_unique<Node>("Node");
        }
        // Applied after the prefab has been built, so the name, position and other keys of the
        // instance replace those of the prefab's root.
        readTransform(*node, d, ctx, path);
        bool instance = d.find("prefab") != nullptr;
        if (const Data* comps = d.find("components")) addComponents(*node, *comps, ctx, path + ".components", instance);
        // On an instance these children are added to those the prefab brought along.
        if (const Data* ch = d.find("children")) {
            if (!ch->isArray()) error(ctx, path + ".children", "expected an array of nodes");
            else
                for (size_t i = 0; i < ch->items.size(); ++i)
                    if (auto child = buildNode(ch->items[i], path + ".children[" + std::to_string(i) + "]", ctx))
                        EngineAccess::adoptChild(*node, std::move(child));
        }
        // Both keys are queued and applied in the same way; the difference shows in the path of
        // the error messages.
        for (const char* key : {"set", "events"}) {
            const Data* s = d.find(key);
            if (!s) continue;
            if (!s->isObject()) {
                error(ctx, path + "." + key, "expected an object of \"Path#Type.field\": value");
                continue;
            }
            // Children and nested prefabs have queued their entries before this point, so when two
            // levels set the same field the outer one is applied later and wins.
            for (auto& [k, v] : s->members) overrides.push_back({node.get(), k, &v, path + "." + key + "." + k, &ctx});
        }
        return node;
    }

    // Finds a node by a path relative to the context's root; "" names the prefab root.
    Node* findNode(Ctx& ctx, const std::string& path, std::string& err) {
        // Empty parts are dropped, so "A//B" and "/A/B" both mean "A/B".
        std::vector<std::string> parts;
        std::stringstream ss(path);
        for (std::string part; std::getline(ss, part, '/');)
            if (!part.empty()) parts.push_back(part);
        Node* cur = ctx.root;
        size_t i = 0;
        if (parts.empty()) {
            if (!cur) err = "\"@\" names no node in a scene file";
            return cur;
        }
        // Accepts exactly one match. Two siblings of the same name make the path ambiguous, which
        // is an error rather than a silent choice of the first.
        auto pick = [&](const std::vector<Node*>& candidates, const std::string& name) -> Node* {
            Node* found = nullptr;
            for (Node* n : candidates) {
                if (n->name != name) continue;
                if (found) {
                    err = "duplicate name \"" + name + "\" on path \"@" + path + "\"";
                    return nullptr;
                }
                found = n;
            }
            if (!found && err.empty()) err = "no node at \"@" + path + "\"";
            return found;
        };
        // A scene has no single root, so the first part names a top-level node: "@Menu/Title" is
        // Title below Menu. In a prefab the search starts below the root, and "@Title" is the
        // root's child.
        if (!cur) {
            cur = pick(ctx.roots, parts[0]);
            i = 1;
        }
        for (; cur && i < parts.size(); ++i) {
            std::vector<Node*> kids;
            for (auto& c : cur->children())
                if (!c->isDestroyed()) kids.push_back(c.get());
            cur = pick(kids, parts[i]);
        }
        return cur;
    }

    // Handles three forms: "asset:Name" for an app-wide object, "@path" or "@path#Type" for a node
    // or component of the current document, and anything else as an asset file. applyFields and
    // applyOverride must have set current beforehand.
    Object* resolve(const std::string& ref, const std::type_info& want, std::string& err) override {
        Ctx& ctx = *current;
        if (ref.rfind("asset:", 0) == 0) {
            Object* o = AppObjects::find(ref.substr(6));
            if (!o) err = "no app-wide object \"" + ref.substr(6) + "\"";
            return o;
        }
        if (ref.empty() || ref[0] != '@') return Assets::load(ref, want, err);
        std::string body = ref.substr(1);
        size_t hash = body.find('#');
        // Without a "#", hash is npos and substr takes the whole body.
        std::string path = body.substr(0, hash);
        Node* n = findNode(ctx, path, err);
        if (!n) return nullptr;
        const TypeDesc* wantType = TypeRegistry::global().find(want);
        // An explicit type after "#" chooses the component; without one, the type of the field
        // being filled decides.
        if (hash != std::string::npos) {
            std::string typeName = body.substr(hash + 1);
            const TypeDesc* t = TypeRegistry::global().find(typeName);
            if (!t) {
                err = "unknown type \"" + typeName + "\" in \"" + ref + "\"";
                return nullptr;
            }
            Component* c = n->getByType(*t);
            if (!c) err = "node \"@" + path + "\" has no " + typeName;
            return c;
        }
        // A field that holds a Node or a plain Object takes the node itself, not one of its
        // components.
        if (want == typeid(Node) || want == typeid(Object)) return n;
        if (wantType) {
            Component* c = n->getByType(*wantType);
            if (!c) err = "node \"@" + path + "\" has no " + wantType->name;
            return c;
        }
        return n;
    }

    // Converts a JSON value to the argument kind a method expects. out is assigned only when the
    // value was read successfully.
    bool readArgument(const Data& d, ArgKind kind, const std::type_info* objectType, Value& out,
                      std::string& err) override {
        switch (kind) {
            case ArgKind::None: err = "the method takes no argument"; return false;
            case ArgKind::Bool: {
                bool b;
                if (!FieldTraits<bool>::read(d, b, *this, err)) return false;
                out = b;
                return true;
            }
            case ArgKind::Int: {
                int32_t i;
                if (!FieldTraits<int32_t>::read(d, i, *this, err)) return false;
                out = i;
                return true;
            }
            case ArgKind::Float: {
                float f;
                if (!FieldTraits<float>::read(d, f, *this, err)) return false;
                out = f;
                return true;
            }
            case ArgKind::String: {
                std::string s;
                if (!FieldTraits<std::string>::read(d, s, *this, err)) return false;
                out = s;
                return true;
            }
            case ArgKind::Object: {
                // Null is a valid object argument and gives an empty Ref, unlike a reference that
                // cannot be resolved, which is an error.
                if (d.isNull()) {
                    out = Ref<Object>();
                    return true;
                }
                if (!d.isString()) {
                    err = "expected a reference";
                    return false;
                }
                Object* o = resolve(d.text, objectType ? *objectType : typeid(Object), err);
                if (!o) return false;
                out = Ref<Object>(o);
                return true;
            }
        }
        return false;
    }

    // Looks the method up by the target's dynamic type, so a target passed as a plain Object is
    // still searched as what it really is. The target must not be null.
    const MethodDesc* findMethod(Object* target, const std::string& name) override {
        const TypeDesc* t = TypeRegistry::global().find(typeid(*target));
        return t ? t->findMethod(name) : nullptr;
    }

    // Fills one component in the order the keys were written. A field that fails is reported and
    // the following ones are still read.
    void applyFields(const PendingFields& p) {
        current = p.ctx;
        const TypeDesc* type = p.component->type();
        // With {"component": "Door", "type": "wood"} the component type is Door and "type" is an
        // ordinary field. Without "component", "type" names the component and must not be treated
        // as a field.
        bool typeIsField = p.data->find("component") != nullptr;
        for (auto& [key, value] : p.data->members) {
            if ((key == "type" && !typeIsField) || key == "component" || key == "enabled" || isComment(key)) continue;
            const FieldDesc* f = type->findField(key);
            if (!f) {
                error(*p.ctx, p.path + "." + key, "unknown field \"" + key + "\" of " + type->name);
                continue;
            }
            std::string err;
            if (!f->read(*p.component, value, *this, err)) error(*p.ctx, p.path + "." + key, err);
        }
    }

    // Splits the key at "#" and then at the first dot: "Panel/Title#Label.text" gives the node
    // path "Panel/Title", the type "Label" and the field "text". A key without "#", such as
    // "Label.text", addresses the node that carries the entry.
    void applyOverride(const PendingOverride& o) {
        current = o.ctx;
        size_t hash = o.key.find('#');
        std::string nodePath = hash == std::string::npos ? "" : o.key.substr(0, hash);
        std::string rest = hash == std::string::npos ? o.key : o.key.substr(hash + 1);
        size_t dot = rest.find('.');
        if (dot == std::string::npos) {
            error(*o.ctx, o.path, "expected \"Path#Type.field\"");
            return;
        }
        std::string typeName = rest.substr(0, dot), fieldName = rest.substr(dot + 1);
        // Two contexts are at work here. The path in the key is searched from the base node
        // through this temporary one, while "@" references inside the value are resolved in the
        // file that wrote the entry, through current.
        Ctx local;
        local.file = o.ctx->file;
        local.root = o.base;
        std::string err;
        Node* n = findNode(local, nodePath, err);
        if (!n) {
            error(*o.ctx, o.path, err);
            return;
        }
        const TypeDesc* t = TypeRegistry::global().find(typeName);
        if (!t) {
            error(*o.ctx, o.path, "unknown type \"" + typeName + "\"");
            return;
        }
        Component* c = n->getByType(*t);
        if (!c) {
            error(*o.ctx, o.path, "node \"" + n->name + "\" has no " + typeName);
            return;
        }
        const FieldDesc* f = t->findField(fieldName);
        if (!f) {
            error(*o.ctx, o.path, "unknown field \"" + fieldName + "\" of " + typeName);
            return;
        }
        if (!f->read(*c, *o.value, *this, err)) error(*o.ctx, o.path, err);
    }

    // Component fields go first so that "set" and "events" entries overwrite them. The nodes must
    // already be in place, and the root or roots of each context filled in, or "@" paths would
    // find nothing.
    void resolveAll() {
        for (auto& p : pending) applyFields(p);
        for (auto& o : overrides) applyOverride(o);
    }

    // Lists a node's components before those of its children, which gives the order in which the
    // hooks run.
    static void collect(Node& n, std::vector<Component*>& out) {
        for (auto& c : n.components()) out.push_back(c.get());
        for (auto& ch : n.children()) collect(*ch, out);
    }

    // onCreate for every new component (tree order), then activation hooks.
    static void runHooks(const std::vector<Node*>& roots) {
        // The list is complete before the first hook runs, so components that a hook adds are not
        // visited here.
        std::vector<Component*> all;
        for (Node* r : roots) collect(*r, all);
        // An onCreate may destroy other components, so each Ref is tested before use in both
        // passes.
        std::vector<Ref<Component>> refs(all.begin(), all.end());
        for (auto& c : refs)
            if (c) c->onCreate();
        // A separate pass, so that no component is activated before the onCreate calls of the
        // whole group are done.
        for (auto& c : refs)
            if (c) EngineAccess::syncActivation(*c);
    }

    Ctx* newCtx(const std::string& file) {
        auto c = std::make_unique<Ctx>();
        c->file = label(file);
        ctxs.push_back(std::move(c));
        return ctxs.back().get();
    }

    // Builds a scene file's nodes as scene roots; returns them.
    std::vector<Node*> buildScene(const std::string& file) {
        // The context exists before the file is read, so that a read error can already be reported
        // under its label.
        Ctx* ctx = newCtx(file);
        std::string err;
        const Data* doc = loadDoc(file, err);
        if (!doc) {
            error(*ctx, "", err);
            return {};
        }
        if (!doc->isObject()) {
            error(*ctx, "", "expected a scene object");
            return {};
        }
        for (auto& [k, v] : doc->members)
            if (k != "scene" && k != "camera" && k != "nodes" && !isComment(k))
                error(*ctx, k, "unknown key \"" + k + "\"");
        std::vector<std::unique_ptr<Node>> built;
        if (const Data* cam = doc->find("camera")) {
            // The main camera: a node in front of the scene looking along +z.
            auto camData = std::make_unique<Data>(*cam);
            // The camera object has no type of its own in the file. A copy with "type": "Camera"
            // in front lets addComponents treat it like any other component entry.
            camData->members.insert(camData->members.begin(), {"type", Data{Data::Kind::String, false, 0, false, "Camera", {}, {}}});
            auto node = std::make_unique<Node>("Main Camera");
            node->transform.setLocalPosition({0, 0, -10});
            Data list;
            list.kind = Data::Kind::Array;
            list.items.push_back(*camData);
            // The made-up list is stored in docs because the queued fields point into it until
            // resolveAll.
            docs.push_back(std::make_unique<Data>(std::move(list)));
            // The camera is wrapped in a one-element list, so its errors appear under "camera[0]".
            addComponents(*node, *docs.back(), *ctx, "camera", false);
            built.push_back(std::move(node));
        }
        if (const Data* nodes = doc->find("nodes")) {
            if (!nodes->isArray()) error(*ctx, "nodes", "expected an array of nodes");
            else
                for (size_t i = 0; i < nodes->items.size(); ++i)
                    if (auto n = buildNode(nodes->items[i], "nodes[" + std::to_string(i) + "]", *ctx))
                        built.push_back(std::move(n));
        }
        std::vector<Node*> roots;
        // The scene takes ownership of the nodes, but their addresses don't change, so the raw
        // pointers in roots remain usable.
        for (auto& n : built) {
            roots.push_back(n.get());
            scene.adoptRoot(std::move(n));
        }
        // Must come before resolveAll: findNode starts "@" paths of a scene file from this list.
        ctx->roots = roots;
        resolveAll();
        return roots;
    }

    // Builds a prefab below parent, or as a scene root when parent is null. It returns null if the
    // file or its top node is unusable, and in that case nothing has been added to the scene.
    Node* buildPrefab(const std::string& file, Node* parent) {
        Ctx* ctx = newCtx(file);
        std::string err;
        const Data* doc = loadDoc(file, err);
        if (!doc) {
            error(*ctx, "", err);
            return nullptr;
        }
        auto node = buildNode(*doc, "", *ctx);
        if (!node) return nullptr;
        // Set before resolveAll, because "@" paths in the prefab start here.
        ctx->root = node.get();
        Node* raw = node.get();
        if (parent) EngineAccess::adoptChild(*parent, std::move(node));
        else scene.adoptRoot(std::move(node));
        EngineAccess::refreshHierarchyActive(*raw);
        resolveAll();
        return raw;
    }
};

// Runs the full sequence: build and fill, refresh the active state down the tree, then call the
// hooks. The hooks run even when errors were found, so false means that something was reported,
// not that the scene is empty.
bool SceneLoader::loadScene(const std::string& file, Scene& scene) {
    errors_.clear();
    Impl impl(*this, scene);
    auto roots = impl.buildScene(file);
    for (Node* r : roots) EngineAccess::refreshHierarchyActive(*r);
    Impl::runHooks(roots);
    return errors_.empty();
}

// The same as loadScene without the hooks: components exist with their fields set, but neither
// onCreate nor activation has been triggered here.
bool SceneLoader::buildScene(const std::string& file, Scene& scene) {
    errors_.clear();
    Impl impl(*this, scene);
    auto roots = impl.buildScene(file);
    for (Node* r : roots) EngineAccess::refreshHierarchyActive(*r);
    return errors_.empty();
}

// Logs the errors itself and returns the node, so a non-null result can still have had faulty
// fields. The errors also remain in errors_ until the next load.
Node* SceneLoader::instantiatePrefab(const std::string& file, Scene& scene, Node* parent) {
    errors_.clear();
    Impl impl(*this, scene);
    Node* root = impl.buildPrefab(file, parent);
    if (root) Impl::runHooks({root});
    for (auto& e : errors_) Log::engine(e);
    return root;
}

// Builds the file in a scratch scene to collect its errors, runs no hooks, and empties the scene
// again.
bool SceneLoader::check(const std::string& file, Scene& scratch) {
    errors_.clear();
    Impl impl(*this, scratch);
    std::string text, err;
    Data doc;
    // An object without "nodes", "camera" or "scene" is taken for a prefab. Anything else,
    // including a file that cannot be read or parsed, goes to buildScene, which records the
    // reason.
    if (readFile(file, text) && parse(text, doc, err) && doc.isObject() && !doc.find("nodes") && !doc.find("camera") &&
        !doc.find("scene"))
        impl.buildPrefab(file, nullptr);
    else
        impl.buildScene(file);
    scratch.clear();
    return errors_.empty();
}

namespace {

// Every call of runScene with a literal argument must name a scene that exists, in the checked
// folder or in the engine's scene folders.
void checkSceneNames(const Data& d, const std::string& path, const std::string& dir, const std::string& file,
                     std::vector<std::string>& errors) {
    if (d.isObject()) {
        const Data* call = d.find("call");
        const Data* arg = d.find("arg");
        if (call && call->isString() && arg && arg->isString()) {
            const std::string& c = call->text;
            // The 9 is the length of ".runScene", so "Menu.runScene" matches while "runScene"
            // alone does not.
            bool isRunScene = c.size() >= 9 && c.compare(c.size() - 9, 9, ".runScene") == 0;
            std::error_code ec;
            // The argument "Level1" is looked up as Level1.json in the checked folder first and
            // then among the engine's scenes. The second step needs a current engine, which
            // lintScenes provides.
            bool exists = !arg->text.empty() && arg->text.find("..") == std::string::npos &&
                          (std::filesystem::is_regular_file(std::filesystem::path(dir) / (arg->text + ".json"), ec) ||
                           Engine::current()->scenes().exists(arg->text));
            if (isRunScene && !exists)
                errors.push_back(file + ": " + path + ".arg: no scene named \"" + arg->text + "\"");
        }
        // The path grows with the recursion, so a message names the exact place, such as
        // "nodes[0].events.x.arg".
        for (auto& [k, v] : d.members) checkSceneNames(v, path.empty() ? k : path + "." + k, dir, file, errors);
    } else if (d.isArray()) {
        for (size_t i = 0; i < d.items.size(); ++i)
            checkSceneNames(d.items[i], path + "[" + std::to_string(i) + "]", dir, file, errors);
    }
}

}  // namespace

namespace {

// Gathers picture files and scene names from a document and the prefabs it uses, without creating
// any node. The lists in needs and seenPrefabs are shared by the whole recursion, which is how
// repeats are kept out.
void collectNeeds(const Data& d, const std::vector<std::string>& dirs, SceneLoader::Needs& needs,
                  std::vector<std::string>& seenPrefabs, int depth) {
    auto endsWith = [](const std::string& t, const char* tail) {
        const size_t n = std::strlen(tail);
        return t.size() >= n && t.compare(t.size() - n, n, tail) == 0;
    };
    if (d.isString()) {
        // A string counts as a picture by its ending alone, wherever it stands in the document;
        // the comparison is case-sensitive.
        if (!endsWith(d.text, ".png")) return;
        std::string file = Assets::find(d.text);
        // Pictures that cannot be found, are already loaded or are already listed are left out, so
        // the result holds what still has to be loaded.
        if (!file.empty() && !Assets::isLoadedFile(file) &&
            std::find(needs.pictureFiles.begin(), needs.pictureFiles.end(), file) == needs.pictureFiles.end())
            needs.pictureFiles.push_back(file);
        return;
    }
    if (d.isArray()) {
        for (const Data& item : d.items) collectNeeds(item, dirs, needs, seenPrefabs, depth);
        return;
    }
    if (!d.isObject()) return;
    const Data* call = d.find("call");
    const Data* arg = d.find("arg");
    // Only literal names are collected, and the named scenes are not opened here.
    if (call && call->isString() && endsWith(call->text, ".runScene") && arg && arg->isString() &&
        std::find(needs.sceneNames.begin(), needs.sceneNames.end(), arg->text) == needs.sceneNames.end())
        needs.sceneNames.push_back(arg->text);
    const Data* prefab = d.find("prefab");
    if (prefab && prefab->isString() && depth < 16 && prefab->text.find("..") == std::string::npos &&
        std::find(seenPrefabs.begin(), seenPrefabs.end(), prefab->text) == seenPrefabs.end()) {
        // Noted before it is read, so a prefab that includes itself is not entered a second time.
        seenPrefabs.push_back(prefab->text);
        for (const std::string& dir : dirs) {
            std::string text, err;
            Data doc;
            if (!readFile((std::filesystem::path(dir) / prefab->text).string(), text)) continue;
            // The first folder with a readable copy settles the matter: even if that copy does not
            // parse, later folders are not tried.
            if (SceneLoader::parse(text, doc, err)) collectNeeds(doc, dirs, needs, seenPrefabs, depth + 1);
            break;
        }
    }
    for (const auto& [key, value] : d.members)
        if (!isComment(key)) collectNeeds(value, dirs, needs, seenPrefabs, depth);
}

}  // namespace

// Works from the file text alone and needs no scene. An unreadable or malformed file gives empty
// lists and no error.
SceneLoader::Needs SceneLoader::needsOf(const std::string& file, const std::vector<std::string>& sceneDirs) {
    Needs needs;
    std::string text, err;
    Data doc;
    if (!readFile(file, text) || !parse(text, doc, err)) return needs;
    std::vector<std::string> seenPrefabs;
    collectNeeds(doc, sceneDirs, needs, seenPrefabs, 0);
    return needs;
}

// Checks the JSON files under dir, prints each error and a closing count, and returns the number
// of errors.
int lintScenes(const std::string& dir) {
    std::unique_ptr<Engine> own;
    // An engine that is already running is reused with its own scene folders. Otherwise one is
    // made with dir as its scene folder, and own keeps it alive until the function returns.
    if (!Engine::current()) own = std::make_unique<Engine>(EngineOptions{540, 960, 1.0 / 60, {dir}});
    Engine& engine = *Engine::current();
    std::vector<std::string> files;
    std::error_code ec;
    // Directory errors arrive in ec instead of as exceptions, and the walk ends at the first one.
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path().string());
    // The file system lists entries in no fixed order; sorting makes the output the same from run
    // to run.
    std::sort(files.begin(), files.end());
    int errors = 0;
    for (auto& f : files) {
        Scene scratch(engine);
        SceneLoader loader;
        loader.check(f, scratch);
        // A copy, because the scene-name errors are appended to it below.
        std::vector<std::string> found = loader.errors();
        std::string text, err;
        Data doc;
        // The raw document is read again for the scene names. If it does not parse, check has
        // already reported that, so nothing is added here.
        if (readFile(f, text) && SceneLoader::parse(text, doc, err)) {
            std::error_code rec;
            std::string label = std::filesystem::relative(f, dir, rec).string();
            checkSceneNames(doc, "", dir, rec ? f : label, found);
        }
        for (auto& e : found) {
            std::cout << e << "\n";
            ++errors;
        }
    }
    std::cout << files.size() << " scene files checked, " << errors << (errors == 1 ? " error" : " errors") << "\n";
    return errors;
}

}  // namespace gz
