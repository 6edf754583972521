#pragma once
// Reflection: per type, the fields scene files may set (and node-tree copies copy) and the methods
// bound events may call, with base types. A type describes itself once, next to its class:
//
//   void VelSlider::describe(TypeInfo<VelSlider>& t) {
//       t.field("handle", &VelSlider::handle).field("percent", &VelSlider::percent)
//        .method("setPercent", &VelSlider::setPercent);
//   }
//
// and is registered with `registry.add<VelSlider, Component>("VelSlider")`.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/reflect/Data.h"
#include "platform/reflect/Events.h"
#include "platform/reflect/Value.h"

namespace gz {

struct TypeDesc;

// What a field reader needs from the loader: references, assets and app-wide objects.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // "@path" or "@path#Type" relative to the file's root; "asset:Name" for app-wide objects;
    // anything else is an asset file path. `want` is the C++ type the field holds.
    virtual Object* resolve(const std::string& ref, const std::type_info& want, std::string& error) = 0;
    // Argument of a bound call, read for the method's argument kind.
    virtual bool readArgument(const Data& d, ArgKind kind, const std::type_info* objectType, Value& out,
                              std::string& error) = 0;
    virtual const MethodDesc* findMethod(Object* target, const std::string& name) = 0;
};

// What a field writer needs from the saver: the text a scene file uses for an object ("@path",
// "@path#Type", "asset:Name" or an asset file path), or "" when the object has none (a picture made
// at run time), which makes the field unwritable.
class WriteContext {
public:
    virtual ~WriteContext() = default;
    virtual std::string refFor(const Object& object) = 0;
};

// Copying a node tree: references into the copied tree map to the copy, others stay.
struct CopyContext {
    std::unordered_map<const Object*, Object*> map;
    Object* remap(Object* o) const {
        if (!o) return nullptr;
        auto it = map.find(o);
        return it == map.end() ? o : it->second;
    }
};

template <class T, class = void>
struct FieldTraits;

struct FieldDesc {
    std::string name;
    std::string kind;
    std::function<bool(Object&, const Data&, LoadContext&, std::string&)> read;
    std::function<void(const Object&, Object&, const CopyContext&)> copy;
    // The reverse of read: the field's value as scene data (false with an error when it has no
    // written form).
    std::function<bool(const Object&, Data&, WriteContext&, std::string&)> write;
};

struct MethodDesc {
    std::string name;
    ArgKind arg = ArgKind::None;
    const std::type_info* objectType = nullptr;  // for ArgKind::Object
    std::function<void(Object&, const Value&)> invoke;
};

struct EnumDesc {
    std::vector<std::pair<std::string, int32_t>> values;
};

struct TypeDesc {
    std::string name;
    std::type_index index{typeid(void)};
    const TypeDesc* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // components only
    std::vector<FieldDesc> fields;
    std::vector<MethodDesc> methods;

    bool isA(const TypeDesc& other) const {
        for (const TypeDesc* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
    const FieldDesc* findField(const std::string& n) const;
    const MethodDesc* findMethod(const std::string& n) const;
    // Every field of this type and its bases, base fields first.
    std::vector<const FieldDesc*> allFields() const;
};

class TypeRegistry {
public:
    static TypeRegistry& global();

    template <class T, class Base = void>
    TypeDesc& add(const std::string& name);

    const TypeDesc* find(const std::type_info& t) const;
    const TypeDesc* find(const std::string& name) const;
    template <class T>
    const TypeDesc* find() const {
        return find(typeid(T));
    }
    const std::vector<std::unique_ptr<TypeDesc>>& all() const { return types_; }

    template <class E>
    void addEnum(std::vector<std::pair<std::string, int32_t>> values) {
        enums_[std::type_index(typeid(E))] = EnumDesc{std::move(values)};
    }
    const EnumDesc* findEnum(const std::type_info& t) const {
        auto it = enums_.find(std::type_index(t));
        return it == enums_.end() ? nullptr : &it->second;
    }

private:
    std::vector<std::unique_ptr<TypeDesc>> types_;
    std::unordered_map<std::type_index, TypeDesc*> byIndex_;
    std::unordered_map<std::string, TypeDesc*> byName_;
    std::unordered_map<std::type_index, EnumDesc> enums_;
};

template <class T>
class TypeInfo {
public:
    explicit TypeInfo(TypeDesc& d) : desc_(d) {}

    template <class F, class C>
    TypeInfo& field(const char* name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldDesc f;
        f.name = name;
        f.kind = FieldTraits<F>::kindName();
        f.read = [member](Object& o, const Data& d, LoadContext& ctx, std::string& err) {
            return FieldTraits<F>::read(d, static_cast<T&>(o).*member, ctx, err);
        };
        f.copy = [member](const Object& src, Object& dst, const CopyContext& ctx) {
            FieldTraits<F>::copy(static_cast<const T&>(src).*member, static_cast<T&>(dst).*member, ctx);
        };
        f.write = [member](const Object& o, Data& d, WriteContext& ctx, std::string& err) {
            return FieldTraits<F>::write(static_cast<const T&>(o).*member, d, ctx, err);
        };
        desc_.fields.push_back(std::move(f));
        return *this;
    }

    // A field reached through a getter and a setter (scene files and copies go through them).
    template <class F>
    TypeInfo& property(const char* name, F (T::*getter)() const, void (T::*setter)(F)) {
        using V = std::remove_cvref_t<F>;
        FieldDesc f;
        f.name = name;
        f.kind = FieldTraits<V>::kindName();
        f.read = [setter](Object& o, const Data& d, LoadContext& ctx, std::string& err) {
            V v{};
            if (!FieldTraits<V>::read(d, v, ctx, err)) return false;
            (static_cast<T&>(o).*setter)(v);
            return true;
        };
        f.copy = [getter, setter](const Object& src, Object& dst, const CopyContext& ctx) {
            V v{};
            FieldTraits<V>::copy((static_cast<const T&>(src).*getter)(), v, ctx);
            (static_cast<T&>(dst).*setter)(v);
        };
        f.write = [getter](const Object& o, Data& d, WriteContext& ctx, std::string& err) {
            return FieldTraits<V>::write((static_cast<const T&>(o).*getter)(), d, ctx, err);
        };
        desc_.fields.push_back(std::move(f));
        return *this;
    }

    template <class R, class C>
    TypeInfo& method(const char* name, R (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>);
        MethodDesc m;
        m.name = name;
        m.invoke = [fn](Object& o, const Value&) { (static_cast<T&>(o).*fn)(); };
        desc_.methods.push_back(std::move(m));
        return *this;
    }
    template <class R, class C, class A>
    TypeInfo& method(const char* name, R (C::*fn)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        MethodDesc m;
        m.name = name;
        m.arg = ArgOf<A>::kind;
        m.objectType = ArgOf<A>::objectType();
        m.invoke = [fn](Object& o, const Value& v) { (static_cast<T&>(o).*fn)(ArgOf<A>::from(v)); };
        desc_.methods.push_back(std::move(m));
        return *this;
    }

    TypeDesc& desc() { return desc_; }

private:
    TypeDesc& desc_;
};

template <class T, class Base>
TypeDesc& TypeRegistry::add(const std::string& name) {
    auto idx = std::type_index(typeid(T));
    if (auto it = byIndex_.find(idx); it != byIndex_.end()) return *it->second;
    auto d = std::make_unique<TypeDesc>();
    d->name = name;
    d->index = idx;
    if constexpr (!std::is_void_v<Base>) d->base = find(typeid(Base));
    if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<T, Component> &&
                  std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        d->create = [] { return std::unique_ptr<Component>(new T()); };
    TypeDesc* raw = d.get();
    types_.push_back(std::move(d));
    byIndex_[idx] = raw;
    byName_[name] = raw;
    TypeInfo<T> info(*raw);
    if constexpr (requires { T::describe(info); }) T::describe(info);
    return *raw;
}

}  // namespace gz

#include "platform/reflect/FieldTraits.h"
