/*
 * Converts method arguments to and from one variant type, with the rules picked at compile time
 * from the parameter type. Callers go through the alias at the end, which selects a
 * specialisation; that one packs a value, unpacks it and reports its kind and, for objects, its
 * class. Unpacking a mismatched alternative is not an error: it falls back to false, zero, an
 * empty string or null.
 */
#pragma once
// Values carried by bound calls: a method's argument, fixed in scene data or passed on by an event.

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>

#include "platform/core/Object.h"

namespace gz {

using Value = std::variant<std::monostate, bool, int32_t, float, std::string, Ref<Object>>;

enum class ArgKind { None, Bool, Int, Float, String, Object };

// Left undefined, so a parameter type without a specialisation stops the build instead of failing
// when the call is made.
template <class A>
struct ArgTraits;

template <>
struct ArgTraits<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static const std::type_info* objectType() { return nullptr; }
    static Value toValue(bool v) { return v; }
    static bool from(const Value& v) {
        if (auto* b = std::get_if<bool>(&v)) return *b;
        if (auto* i = std::get_if<int32_t>(&v)) return *i != 0;
        if (auto* f = std::get_if<float>(&v)) return *f != 0;
        return false;
    }
};
template <>
struct ArgTraits<int32_t> {
    static constexpr ArgKind kind = ArgKind::Int;
    static const std::type_info* objectType() { return nullptr; }
    static Value toValue(int32_t v) { return v; }
    static int32_t from(const Value& v) {
        if (auto* i = std::get_if<int32_t>(&v)) return *i;
        // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
        if (auto* f = std::get_if<float>(&v)) return static_cast<int32_t>(*f);
        if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
        return 0;
    }
};
template <>
struct ArgTraits<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static const std::type_info* objectType() { return nullptr; }
    static Value toValue(float v) { return v; }
    static float from(const Value& v) {
        if (auto* f = std::get_if<float>(&v)) return *f;
        if (auto* i = std::get_if<int32_t>(&v)) return static_cast<float>(*i);
        return 0;
    }
};
template <>
struct ArgTraits<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static const std::type_info* objectType() { return nullptr; }
    static Value toValue(const std::string& v) { return v; }
    static std::string from(const Value& v) {
        if (auto* s = std::get_if<std::string>(&v)) return *s;
        return {};
    }
};
// Objects: by pointer or by Ref.
template <class T>
struct ArgTraits<T*> {
    static_assert(std::is_base_of_v<Object, T>);
    static constexpr ArgKind kind = ArgKind::Object;
    static const std::type_info* objectType() { return &typeid(T); }
    static Value toValue(T* v) { return Ref<Object>(v); }
    static T* from(const Value& v) {
        // The variant holds only the base type, so the cast checks the real class: an object of an
        // unrelated class comes back as null, just like an empty reference.
        if (auto* r = std::get_if<Ref<Object>>(&v)) return dynamic_cast<T*>(r->get());
        return nullptr;
    }
};
template <class T>
struct ArgTraits<Ref<T>> {
    static constexpr ArgKind kind = ArgKind::Object;
    static const std::type_info* objectType() { return &typeid(T); }
    static Value toValue(const Ref<T>& v) { return Ref<Object>(v.get()); }
    static Ref<T> from(const Value& v) {
        if (auto* r = std::get_if<Ref<Object>>(&v)) return Ref<T>(dynamic_cast<T*>(r->get()));
        return {};
    }
};

// Strips const and references first, so a `const std::string&` parameter finds the `std::string`
// rules.
template <class A>
using ArgOf = ArgTraits<std::remove_cvref_t<A>>;

}  // namespace gz
