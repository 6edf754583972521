/*
 * Answers lookups in the table of described types and holds the parts of field reading, writing
 * and copying that need no templates: number arrays, colours, enums and event calls. An event call
 * is read by resolving its target and then finding the method by name; the BoundCall keeps a
 * pointer to the MethodDesc, and invokeCalls later runs it through that. Those pointers lead into
 * the vectors of a TypeDesc, so a type's methods must all be described before calls are bound to
 * it. Components find their own description by their dynamic class, which is also how a node
 * searches its components by type.
 */
#include "platform/core/Redraw.h"
#include "platform/reflect/TypeRegistry.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cmath>

#include "platform/core/Log.h"

namespace gz {

TypeRegistry& TypeRegistry::global() {
    // Built on first use, so registration may run from the initialisers of other static objects in
    // whatever order they come.
    static TypeRegistry registry;
    return registry;
}

// Matches the exact class only: an unregistered class gives nullptr even if its base is
// registered. The result stays valid as more types are added, since each description is a separate
// heap object owned by types_.
const TypeDesc* TypeRegistry::find(const std::type_info& t) const {
    auto it = byIndex_.find(std::type_index(t));
    return it == byIndex_.end() ? nullptr : it->second;
}

// If two types were added under one name, this finds the later one, because add overwrites the
// name entry.
const TypeDesc* TypeRegistry::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

// Searches from this type towards its bases, so a derived field hides a base field of the same
// name. The pointer leads into the fields vector and is invalidated if more fields are added.
const FieldDesc* TypeDesc::findField(const std::string& n) const {
    for (const TypeDesc* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

// Same nearest-first order as findField, so a derived type can replace a method that events call
// by name.
const MethodDesc* TypeDesc::findMethod(const std::string& n) const {
    for (const TypeDesc* t = this; t; t = t->base)
        for (auto& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}

std::vector<const FieldDesc*> TypeDesc::allFields() const {
    // The chain is gathered derived-first and then walked backwards: for C deriving from B
    // deriving from A it holds C, B, A, and the fields come out as A, B, C. A name declared at two
    // levels appears twice here, unlike in findField.
    std::vector<const TypeDesc*> chain;
    for (const TypeDesc* t = this; t; t = t->base) chain.push_back(t);
    std::vector<const FieldDesc*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : (*it)->fields) out.push_back(&f);
    return out;
}

namespace fieldio {
// out must have room for maxCount floats. Slots past the array's length are left alone, so callers
// preset the defaults of optional components. A bad element can fail after earlier slots were
// written, which is why callers pass a local array and not the field itself.
bool numbers(const Data& d, float* out, size_t minCount, size_t maxCount, std::string& err) {
    if (!d.isArray() || d.items.size() < minCount || d.items.size() > maxCount) {
        err = "expected an array of " + std::to_string(minCount) +
              (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) + " numbers";
        return false;
    }
    for (size_t i = 0; i < d.items.size(); ++i) {
        if (!d.items[i].isNumber()) {
            err = "expected numbers in the array, got " + std::string(d.items[i].kindName());
            return false;
        }
        out[i] = static_cast<float>(d.items[i].number);
    }
    return true;
}
}  // namespace fieldio

// Returns -1 for anything that is not a hex digit, which the colour reader tests for.
static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool FieldTraits<Color>::read(const Data& d, Color& out, LoadContext&, std::string& err) {
    if (d.isString()) {
        const std::string& s = d.text;
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 255, so a colour with six digits is opaque.
            uint8_t ch[4] = {0, 0, 0, 255};
            bool ok = true;
            // i counts channels, and each takes two digits after the '#'. Length 7 gives i = 0 to
            // 2 and length 9 gives 0 to 3; as both lengths are odd, the second digit is always
            // inside the string.
            for (size_t i = 0; 1 + 2 * i < s.size(); ++i) {
                int hi = hexDigit(s[1 + 2 * i]), lo = hexDigit(s[2 + 2 * i]);
                ok = ok && hi >= 0 && lo >= 0;
                // "1f" gives 1 * 16 + 15 = 31. With a bad digit the result is meaningless, but ok
                // is then false and the channels are dropped.
                ch[i] = static_cast<uint8_t>(hi * 16 + lo);
            }
            if (ok) {
                out = Color32(ch[0], ch[1], ch[2], ch[3]).toColor();
                return true;
            }
        }
        err = "expected a colour \"#rrggbb\" or \"#rrggbbaa\"";
        return false;
    }
    // Alpha is preset to 1 for arrays of three components.
    float v[4] = {0, 0, 0, 1};
    if (!fieldio::numbers(d, v, 3, 4, err)) return false;
    // Whole numbers above 1 are 8-bit channels ([13, 17, 23]); a number written with a fraction
    // makes the colour a float one, where anything above 1 is a slip, not a byte.
    bool bytes = false, floats = false;
    // Both flags are gathered over all components before deciding. [1, 0, 0] sets neither and
    // stays full red as floats, [13, 17, 23] sets only bytes, and [0.5, 2, 0] sets both and is
    // refused.
    for (size_t i = 0; i < d.items.size(); ++i) {
        if (v[i] < 0.0f) {
            err = "colour component [" + std::to_string(i) + "] is below 0";
            return false;
        }
        if (v[i] > 1.0f) bytes = true;
        if (!d.items[i].integral) floats = true;
    }
    if (bytes && floats) {
        err = "float colour component above 1 (write 0..1 floats, or whole numbers 0..255)";
        return false;
    }
    if (bytes) {
        for (size_t i = 0; i < d.items.size(); ++i)
            if (v[i] > 255.0f) {
                err = "colour component [" + std::to_string(i) + "] is above 255";
                return false;
            }
        // The preset alpha of 1 would shrink to 1/255 in the division below, so it is raised to
        // the byte scale first. A written alpha is a byte like the rest: in [255, 0, 0, 1] it
        // becomes 1/255.
        if (d.items.size() == 3) v[3] = 255;
        for (float& x : v) x /= 255.0f;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool FieldTraits<Color>::write(const Color& v, Data& d, WriteContext&, std::string& err) {
    // Refuses what read would not take back: negative components, and floats above 1. The isfinite
    // test is needed for NaN, for which both comparisons are false.
    for (float c : {v.r, v.g, v.b, v.a})
        if (!std::isfinite(c) || c < 0.0f || c > 1.0f) {
            err = "colour components outside 0..1 have no written form";
            return false;
        }
    d = fieldio::arrayData({v.r, v.g, v.b, v.a});
    return true;
}

// When several names share a value, the first in registration order is written; reading it back
// gives the same value.
void writeEnum(int32_t v, const std::type_info& t, Data& d) {
    if (const EnumDesc* e = TypeRegistry::global().findEnum(t))
        for (auto& [name, value] : e->values)
            if (value == v) {
                d = fieldio::textData(name);
                return;
            }
    d = fieldio::numberData(v, true);
}

bool writeEventCalls(const EventBase& ev, Data& d, WriteContext& ctx, std::string& err) {
    d = Data{};
    d.kind = Data::Kind::Array;
    for (size_t i = 0; i < ev.calls.size(); ++i) {
        const BoundCall& c = ev.calls[i];
        // A call whose target is gone is skipped when the event runs, so it is left out here.
        if (!c.target || !c.method) continue;
        // The index is the position in ev.calls, so it can be higher than the position in the
        // written array when earlier calls were left out.
        std::string where = "[" + std::to_string(i) + "]";
        std::string target = ctx.refFor(*c.target);
        if (target.empty()) {
            err = where + ".call: the target has no name a file can use";
            return false;
        }
        Data call;
        call.kind = Data::Kind::Object;
        // Joined with a dot, which readEventCalls splits again at the last dot.
        call.members.push_back({"call", fieldio::textData(target + "." + c.method->name)});
        if (c.hasArgument) {
            // Stays a default Data if the argument is a null object reference or holds none of the
            // kinds tested below.
            Data arg;
            const Value& v = c.argument;
            if (auto* b = std::get_if<bool>(&v)) {
                arg.kind = Data::Kind::Bool;
                arg.boolean = *b;
            } else if (auto* n = std::get_if<int32_t>(&v)) {
                arg = fieldio::numberData(*n, true);
            } else if (auto* f = std::get_if<float>(&v)) {
                arg = fieldio::numberData(*f);
            } else if (auto* t = std::get_if<std::string>(&v)) {
                arg = fieldio::textData(*t);
            } else if (auto* r = std::get_if<Ref<Object>>(&v); r && *r) {
                std::string ref = ctx.refFor(**r);
                if (ref.empty()) {
                    err = where + ".arg: the argument has no name a file can use";
                    return false;
                }
                arg = fieldio::textData(ref);
            }
            call.members.push_back({"arg", std::move(arg)});
        }
        d.items.push_back(std::move(call));
    }
    return true;
}

std::string readableTypeName(const std::type_info& t) {
    if (const TypeDesc* desc = TypeRegistry::global().find(t)) return desc->name;
    int status = 0;
    // The demangler allocates its result with malloc, hence the std::free below, which also
    // accepts the null pointer returned on failure. In that case the raw symbol is used.
    char* plain = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : t.name();
    std::free(plain);
    // Removes every occurrence, including those in template arguments: "gz::Ref<gz::Node>" becomes
    // "Ref<Node>".
    for (const std::string ns : {"gz::"})
        for (size_t at; (at = name.find(ns)) != std::string::npos;) name.erase(at, ns.size());
    return name;
}

bool readEnum(const Data& d, const std::type_info& t, int32_t& out, std::string& err) {
    const EnumDesc* e = TypeRegistry::global().findEnum(t);
    // Tested before the name table is used, so an enum without registered names can still be given
    // as a number.
    if (d.isNumber()) {
        out = static_cast<int32_t>(d.number);
        return true;
    }
    if (d.isString() && e) {
        for (auto& [name, value] : e->values)
            if (name == d.text) {
                out = value;
                return true;
            }
        // The accepted names go into the message, so the scene author sees the choices.
        std::string names;
        for (auto& [name, value] : e->values) names += (names.empty() ? "" : ", ") + name;
        err = "unknown enum value \"" + d.text + "\" (one of: " + names + ")";
        return false;
    }
    err = std::string("expected an enum name or number, got ") + d.kindName();
    return false;
}

bool readEventCalls(const Data& d, EventBase& ev, LoadContext& ctx, std::string& err) {
    if (!d.isArray()) {
        err = std::string("expected an array of calls, got ") + d.kindName();
        return false;
    }
    // Calls are collected here and moved into the event at the end, so an error in one entry
    // leaves the event's present calls in place.
    std::vector<BoundCall> calls;
    for (size_t i = 0; i < d.items.size(); ++i) {
        const Data& c = d.items[i];
        std::string where = "[" + std::to_string(i) + "]";
        // An entry is either an object with a "call" key or just the string itself; the short form
        // has no place for an argument.
        const Data* call = c.isObject() ? c.find("call") : (c.isString() ? &c : nullptr);
        if (!call || !call->isString()) {
            err = where + ": expected {\"call\": \"@path#Type.method\"}";
            return false;
        }
        const std::string& spec = call->text;
        // In "@panel#Slider.setPercent" the '#' is at 6 and the last dot at 13, giving the target
        // "@panel#Slider" and the method "setPercent". A dot before the '#' belongs to the path,
        // so "@v1.2#Slider" is refused, as is a spec that ends in a dot.
        size_t dot = spec.rfind('.');
        size_t hash = spec.rfind('#');
        if (dot == std::string::npos || (hash != std::string::npos && dot < hash) || dot + 1 >= spec.size()) {
            err = where + ".call: \"" + spec + "\" names no method (expected \"@path#Type.method\")";
            return false;
        }
        std::string targetRef = spec.substr(0, dot), methodName = spec.substr(dot + 1);
        std::string rerr;
        // Asks for a plain Object, since any class may be a target; the method lookup decides
        // whether it fits.
        Object* target = ctx.resolve(targetRef, typeid(Object), rerr);
        if (!target) {
            err = where + ".call: " + rerr;
            return false;
        }
        const MethodDesc* m = ctx.findMethod(target, methodName);
        if (!m) {
            err = where + ".call: unknown method \"" + methodName + "\" on " + target->typeName();
            return false;
        }
        BoundCall bc;
        bc.target = Ref<Object>(target);
        bc.method = m;
        // Without "arg" a method that takes an argument is still accepted if the event passes a
        // value of its own, because invokeCalls supplies that one. The else branch refuses only
        // the case where neither side has a value.
        if (const Data* arg = c.isObject() ? c.find("arg") : nullptr) {
            if (m->arg == ArgKind::None) {
                err = where + ".arg: method \"" + methodName + "\" takes no argument";
                return false;
            }
            std::string aerr;
            if (!ctx.readArgument(*arg, m->arg, m->objectType, bc.argument, aerr)) {
                err = where + ".arg: " + aerr;
                return false;
            }
            bc.hasArgument = true;
        } else if (m->arg != ArgKind::None && ev.argKind() == ArgKind::None) {
            err = where + ": method \"" + methodName + "\" needs an argument (\"arg\") and the event passes none";
            return false;
        }
        // Unknown keys are errors, so a misspelt "arg" is reported instead of being silently
        // ignored.
        if (c.isObject())
            for (auto& [k, v] : c.members)
                if (k != "call" && k != "arg") {
                    err = where + ": unknown key \"" + k + "\"";
                    return false;
                }
        calls.push_back(std::move(bc));
    }
    ev.calls = std::move(calls);
    return true;
}

void copyEventCalls(const EventBase& src, EventBase& dst, const CopyContext& ctx) {
    // Replaces the old calls instead of adding to them. src and dst must be different events, as
    // clearing dst would otherwise empty the source.
    dst.calls.clear();
    for (auto& c : src.calls) {
        BoundCall bc = c;
        // Both the target and an object argument are remapped, so a copied button calls into its
        // own copied panel. The method pointer is shared, because a copy has the same type
        // description.
        bc.target = Ref<Object>(ctx.remap(c.target.get()));
        if (auto* r = std::get_if<Ref<Object>>(&bc.argument)) *r = Ref<Object>(ctx.remap(r->get()));
        dst.calls.push_back(std::move(bc));
    }
}

static const MethodDesc* methodOf(Object* target, const std::string& name) {
    auto& reg = TypeRegistry::global();
    // typeid on the dereferenced pointer gives the object's dynamic class. target must not be
    // null, since typeid would throw; addCall checks that first.
    const TypeDesc* t = reg.find(typeid(*target));
    return t ? t->findMethod(name) : nullptr;
}

bool EventBase::addCall(Object* target, const std::string& methodName) {
    if (!target) return false;
    const MethodDesc* m = methodOf(target, methodName);
    if (!m) return false;
    calls.push_back(BoundCall{Ref<Object>(target), m, false, {}});
    return true;
}

// On success the shorter overload has just appended the call, so calls.back() is the one to
// complete. On failure nothing was added and back() must not be touched.
bool EventBase::addCall(Object* target, const std::string& methodName, Value fixedArgument) {
    if (!addCall(target, methodName)) return false;
    calls.back().hasArgument = true;
    calls.back().argument = std::move(fixedArgument);
    return true;
}

void EventBase::invokeCalls(const Value* own) const {
    // Leaving early also avoids asking for a redraw when nothing is bound.
    if (calls.empty()) return;
    redraw::mark();  // bound methods write fields that may be drawn
    // A call may change the scene (and this event's owner) under us: run over a copy.
    std::vector<BoundCall> copy = calls;
    static const Value none;
    for (auto& c : copy) {
        // Looked up right before each call, since an earlier call in the same run may have removed
        // this target.
        Object* t = c.target.get();
        if (!t || !c.method) continue;
        // A fixed argument wins over the event's own value: with 1.0 bound, an event passing 0.4
        // still delivers 1.0. With neither, the method receives an empty Value.
        const Value& arg = c.hasArgument ? c.argument : (own ? *own : none);
        c.method->invoke(*t, arg);
    }
}

// --- the reflected side of nodes and components ---
// Declared with Node and Component, defined here: core knows no registry.

const TypeDesc* Component::type() const { return TypeRegistry::global().find(typeid(*this)); }

// The returned text belongs to the type description, so callers must not free it. Components of
// unregistered classes report the generic name.
const char* Component::typeName() const {
    const TypeDesc* t = type();
    return t ? t->name.c_str() : "Component";
}

Component* Node::addByType(const TypeDesc& type) {
    // create is set only for component classes that are concrete and default-constructible, and
    // not for Component itself.
    if (!type.create) return nullptr;
    std::unique_ptr<Component> c = type.create();
    // The raw pointer is taken before the move, because c is null once attach has been given
    // ownership.
    Component* raw = c.get();
    attach(std::move(c));
    return raw;
}

// Returns the first live component of the given type or one derived from it, in the order of
// components_. Components of unregistered classes have no description and are passed over, which
// is why type() is tested before isA.
Component* Node::getByType(const TypeDesc& type) const {
    for (auto& c : components_)
        if (!c->isDestroyed() && c->type() && c->type()->isA(type)) return c.get();
    return nullptr;
}

}  // namespace gz
