/*
 * Maps C++ values to scene Data and back, with one FieldTraits specialization per kind of value,
 * picked at compile time. TypeInfo wraps read, write and copy in std::function objects, so code
 * holding a FieldDesc needs no knowledge of the member's type. A failing read or write returns
 * false and leaves the reason in err, and arrays prefix it with the element's index. Simple values
 * are copied by assignment, while vectors, references and events pass the CopyContext on, so that
 * references inside a copied tree lead to the copy. This header and TypeRegistry.h include each
 * other; the templates are only instantiated once both have been seen.
 */
#pragma once
// How each kind of reflected field is read from scene data and copied with a node tree.

#include <cmath>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/reflect/TypeRegistry.h"

namespace gz {

namespace fieldio {
// Shared first step of the numeric readers: on a wrong kind it fills err and leaves out untouched,
// so the caller can return false at once.
inline bool number(const Data& d, double& out, std::string& err) {
    if (!d.isNumber()) {
        err = std::string("expected a number, got ") + d.kindName();
        return false;
    }
    out = d.number;
    return true;
}
// Up to `n` numbers from an array (exactly n when `exact`).
bool numbers(const Data& d, float* out, size_t minCount, size_t maxCount, std::string& err);

// The integral flag records that a number was written whole. Colour reading depends on it to tell
// 8-bit channels from floats, so pass true only for values that come from integers.
inline Data numberData(double v, bool integral = false) {
    Data d;
    d.kind = Data::Kind::Number;
    d.number = v;
    d.integral = integral;
    return d;
}
// Elements keep integral at false even when the value is whole: 1.0f is stored as a non-integral
// 1. Colour writing relies on this.
inline Data arrayData(std::initializer_list<float> values) {
    Data d;
    d.kind = Data::Kind::Array;
    for (float v : values) d.items.push_back(numberData(v));
    return d;
}
inline Data textData(std::string text) {
    Data d;
    d.kind = Data::Kind::String;
    d.text = std::move(text);
    return d;
}
}  // namespace fieldio

template <class T>
struct PlainCopy {
    // Plain assignment is enough for values that hold no references into the node tree, which is
    // why the context is ignored. A type containing a Ref needs its own copy that remaps it.
    static void copy(const T& src, T& dst, const CopyContext&) { dst = src; }
};

template <>
struct FieldTraits<bool> : PlainCopy<bool> {
    static const char* kindName() { return "bool"; }
    static bool write(bool v, Data& d, WriteContext&, std::string&) {
        d.kind = Data::Kind::Bool;
        d.boolean = v;
        return true;
    }
    // There is no conversion from numbers: 0 or 1 in place of false or true is an error.
    static bool read(const Data& d, bool& out, LoadContext&, std::string& err) {
        if (!d.isBool()) {
            err = std::string("expected a boolean, got ") + d.kindName();
            return false;
        }
        out = d.boolean;
        return true;
    }
};

template <>
struct FieldTraits<int32_t> : PlainCopy<int32_t> {
    static const char* kindName() { return "int"; }
    static bool write(int32_t v, Data& d, WriteContext&, std::string&) {
        // A double holds every 32-bit integer exactly, so nothing is lost here, and the flag marks
        // the number as whole.
        d = fieldio::numberData(v, true);
        return true;
    }
    static bool read(const Data& d, int32_t& out, LoadContext&, std::string& err) {
        double v;
        if (!fieldio::number(d, v, err)) return false;
        // The range has to be checked before the cast, because converting an out-of-range double
        // to int32_t is undefined behaviour. 3.0 passes and 3.5 fails the floor test; NaN fails it
        // too, since it is unequal to itself, and infinity is caught by the range.
        if (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0) {
            err = "expected a 32-bit integer";
            return false;
        }
        out = static_cast<int32_t>(v);
        return true;
    }
};

template <>
struct FieldTraits<float> : PlainCopy<float> {
    static const char* kindName() { return "float"; }
    static bool write(float v, Data& d, WriteContext&, std::string& err) {
        // Refusing NaN and infinity here makes the save fail with a message instead of putting a
        // value in the data that has no number syntax.
        if (!std::isfinite(v)) {
            err = "a number that is not finite has no written form";
            return false;
        }
        d = fieldio::numberData(v);
        return true;
    }
    static bool read(const Data& d, float& out, LoadContext&, std::string& err) {
        double v;
        if (!fieldio::number(d, v, err)) return false;
        out = static_cast<float>(v);
        return true;
    }
};

template <>
struct FieldTraits<std::string> : PlainCopy<std::string> {
    static const char* kindName() { return "text"; }
    static bool write(const std::string& v, Data& d, WriteContext&, std::string&) {
        d = fieldio::textData(v);
        return true;
    }
    static bool read(const Data& d, std::string& out, LoadContext&, std::string& err) {
        if (!d.isString()) {
            err = std::string("expected a string, got ") + d.kindName();
            return false;
        }
        out = d.text;
        return true;
    }
};

template <>
struct FieldTraits<Vec2> : PlainCopy<Vec2> {
    static const char* kindName() { return "Vec2"; }
    static bool write(const Vec2& v, Data& d, WriteContext&, std::string&) {
        d = fieldio::arrayData({v.x, v.y});
        return true;
    }
    static bool read(const Data& d, Vec2& out, LoadContext&, std::string& err) {
        // Needs no initial values: with both limits at 2, numbers either fills both slots or
        // fails.
        float v[2];
        if (!fieldio::numbers(d, v, 2, 2, err)) return false;
        out = {v[0], v[1]};
        return true;
    }
};

template <>
struct FieldTraits<Vec3> : PlainCopy<Vec3> {
    static const char* kindName() { return "Vec3"; }
    static bool write(const Vec3& v, Data& d, WriteContext&, std::string&) {
        d = fieldio::arrayData({v.x, v.y, v.z});
        return true;
    }
    // [x, y] leaves z at 0.
    static bool read(const Data& d, Vec3& out, LoadContext&, std::string& err) {
        // The zeros matter, as numbers writes only as many slots as the array has: [4, 5] becomes
        // (4, 5, 0).
        float v[3] = {0, 0, 0};
        if (!fieldio::numbers(d, v, 2, 3, err)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
};

template <>
struct FieldTraits<Quat> : PlainCopy<Quat> {
    static const char* kindName() { return "Quat"; }
    static bool write(const Quat& v, Data& d, WriteContext&, std::string&) {
        d = fieldio::arrayData({v.x, v.y, v.z, v.w});
        return true;
    }
    // [x, y, z, w], or a number: an angle about z in degrees.
    static bool read(const Data& d, Quat& out, LoadContext&, std::string& err) {
        // Must come before the array path, which would reject a lone number. Writing uses the
        // four-component form, so an angle such as 90 is saved back as four numbers, not as 90.
        if (d.isNumber()) {
            out = Quat::fromAngleZ(static_cast<float>(d.number));
            return true;
        }
        float v[4];
        if (!fieldio::numbers(d, v, 4, 4, err)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
};

template <>
struct FieldTraits<Color> : PlainCopy<Color> {
    static const char* kindName() { return "Color"; }
    // Always four floats, so the reading never takes them for bytes.
    static bool write(const Color& v, Data& d, WriteContext&, std::string& err);
    // [r, g, b] or [r, g, b, a] as floats 0..1, or as whole 8-bit values when any exceeds 1; or
    // "#rrggbb[aa]". A fractional component beside one above 1 is an error.
    static bool read(const Data& d, Color& out, LoadContext&, std::string& err);
};

template <>
struct FieldTraits<Rect> : PlainCopy<Rect> {
    static const char* kindName() { return "Rect"; }
    static bool write(const Rect& v, Data& d, WriteContext&, std::string&) {
        // The order here must match the one in read below, since the array carries no names.
        d = fieldio::arrayData({v.x, v.y, v.width, v.height});
        return true;
    }
    static bool read(const Data& d, Rect& out, LoadContext&, std::string& err) {
        float v[4];
        if (!fieldio::numbers(d, v, 4, 4, err)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
};

// Enums: by registered name or by number.
bool readEnum(const Data& d, const std::type_info& t, int32_t& out, std::string& err);
// The registered name, or the number when the value has none.
void writeEnum(int32_t v, const std::type_info& t, Data& d);

// Covers every enum through the second template parameter. Values travel as int32_t, and the
// lookup by type_info lives in ordinary functions, so the name tables are not dragged into each
// instantiation.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCopy<E> {
    static const char* kindName() { return "enum"; }
    static bool write(E v, Data& d, WriteContext&, std::string&) {
        writeEnum(static_cast<int32_t>(v), typeid(E), d);
        return true;
    }
    static bool read(const Data& d, E& out, LoadContext&, std::string& err) {
        int32_t v;
        // A number is taken even if no name is registered for it, which lets values that writeEnum
        // stored as numbers be read back.
        if (!readEnum(d, typeid(E), v, err)) return false;
        out = static_cast<E>(v);
        return true;
    }
};

// Recurses through the traits of T, so nested vectors and vectors of references work. It does not
// derive from PlainCopy because the elements may need remapping.
template <class T>
struct FieldTraits<std::vector<T>> {
    static const char* kindName() { return "array"; }
    static bool write(const std::vector<T>& v, Data& d, WriteContext& ctx, std::string& err) {
        // Clears whatever d held before, then gives each element its own Data to write into.
        d = Data{};
        d.kind = Data::Kind::Array;
        d.items.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i)
            if (!FieldTraits<T>::write(v[i], d.items[i], ctx, err)) {
                // Prefixes pile up from the inside out, so a fault in element 2 of inner array 1
                // reads "[1]: [2]: ...".
                err = "[" + std::to_string(i) + "]: " + err;
                return false;
            }
        return true;
    }
    static bool read(const Data& d, std::vector<T>& out, LoadContext& ctx, std::string& err) {
        if (!d.isArray()) {
            err = std::string("expected an array, got ") + d.kindName();
            return false;
        }
        // Elements are read into a local vector and moved out at the end, so a bad element leaves
        // the field's old contents whole. T cannot be bool, as the proxies of std::vector<bool> do
        // not bind to bool&.
        std::vector<T> v(d.items.size());
        for (size_t i = 0; i < d.items.size(); ++i) {
            if (!FieldTraits<T>::read(d.items[i], v[i], ctx, err)) {
                err = "[" + std::to_string(i) + "]: " + err;
                return false;
            }
        }
        out = std::move(v);
        return true;
    }
    static void copy(const std::vector<T>& src, std::vector<T>& dst, const CopyContext& ctx) {
        dst.resize(src.size());
        // Copies element by element instead of assigning the vector, so that references inside the
        // elements are remapped.
        for (size_t i = 0; i < src.size(); ++i) FieldTraits<T>::copy(src[i], dst[i], ctx);
    }
};

// The name a scene author writes for a type: the registered name, else the C++ name without the
// namespace ("Sprite", not a mangled symbol).
std::string readableTypeName(const std::type_info& t);

// References: nodes and components ("@path", "@path#Type"), app-wide objects ("asset:Name") and
// assets (file paths) — the loader decides by the text and the held type.
template <class T>
struct FieldTraits<Ref<T>> {
    static const char* kindName() { return "reference"; }
    static bool write(const Ref<T>& v, Data& d, WriteContext& ctx, std::string& err) {
        // The reset comes before the null test because a null reference returns with d as it is;
        // an old value would otherwise be saved. The test in turn must precede refFor, which gets
        // the dereferenced object.
        d = Data{};
        if (!v) return true;  // null
        std::string text = ctx.refFor(*v);
        if (text.empty()) {
            err = std::string("this ") + readableTypeName(typeid(T)) + " has no name a file can use";
            return false;
        }
        d = fieldio::textData(std::move(text));
        return true;
    }
    static bool read(const Data& d, Ref<T>& out, LoadContext& ctx, std::string& err) {
        if (d.isNull()) {
            out = nullptr;
            return true;
        }
        if (!d.isString()) {
            err = std::string("expected a reference string, got ") + d.kindName();
            return false;
        }
        // The wanted type goes along so the loader can choose what to look for. On failure the
        // message in err is the loader's own.
        Object* o = ctx.resolve(d.text, typeid(T), err);
        if (!o) return false;
        // resolve returns a plain Object, so the type is checked here before it is stored in a
        // typed reference.
        T* t = dynamic_cast<T*>(o);
        if (!t) {
            err = "\"" + d.text + "\" is not a " + readableTypeName(typeid(T));
            return false;
        }
        out = Ref<T>(t);
        return true;
    }
    static void copy(const Ref<T>& src, Ref<T>& dst, const CopyContext& ctx) {
        // remap yields the copy for an object in the map, the same object for one outside it, and
        // null for null. The static_cast relies on each mapped copy having the same class as its
        // original.
        dst = Ref<T>(static_cast<T*>(ctx.remap(src.get())));
    }
};

// These take EventBase, so one body serves every event type and the traits below only forward to
// them.
bool readEventCalls(const Data& d, EventBase& ev, LoadContext& ctx, std::string& err);
void copyEventCalls(const EventBase& src, EventBase& dst, const CopyContext& ctx);
bool writeEventCalls(const EventBase& ev, Data& d, WriteContext& ctx, std::string& err);

// Every event type (BoundEvent, Event<A> and classes derived from them).
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_base_of_v<EventBase, E>>> {
    static const char* kindName() { return "event"; }
    static bool write(const E& v, Data& d, WriteContext& ctx, std::string& err) { return writeEventCalls(v, d, ctx, err); }
    static bool read(const Data& d, E& out, LoadContext& ctx, std::string& err) { return readEventCalls(d, out, ctx, err); }
    // Only the list of bound calls is transferred; other state of a derived event stays as it is
    // in dst.
    static void copy(const E& src, E& dst, const CopyContext& ctx) { copyEventCalls(src, dst, ctx); }
};

}  // namespace gz
