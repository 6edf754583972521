#pragma once
// A small document tree (null, bool, number, text, array, object) that scene files are read into,
// so reflected fields are read without tying components to a JSON library.

#include <string>
#include <utility>
#include <vector>

namespace gz {

struct Data {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    bool integral = false;  // the number was written without fraction or exponent
    std::string text;
    std::vector<Data> items;                            // Array
    std::vector<std::pair<std::string, Data>> members;  // Object, in file order

    // Defined below the class: the members' pair type needs Data complete, which some standard
    // libraries check when these are instantiated inside the class.
    Data();
    Data(const Data&);
    Data(Data&&) noexcept;
    Data& operator=(const Data&);
    Data& operator=(Data&&) noexcept;
    ~Data();

    static Data ofText(std::string t) {
        Data d;
        d.kind = Kind::String;
        d.text = std::move(t);
        return d;
    }

    bool isNull() const { return kind == Kind::Null; }
    bool isBool() const { return kind == Kind::Bool; }
    bool isNumber() const { return kind == Kind::Number; }
    bool isString() const { return kind == Kind::String; }
    bool isArray() const { return kind == Kind::Array; }
    bool isObject() const { return kind == Kind::Object; }
    const Data* find(const std::string& key) const {
        for (auto& [k, v] : members)
            if (k == key) return &v;
        return nullptr;
    }
    const char* kindName() const {
        switch (kind) {
            case Kind::Null: return "null";
            case Kind::Bool: return "a boolean";
            case Kind::Number: return "a number";
            case Kind::String: return "a string";
            case Kind::Array: return "an array";
            case Kind::Object: return "an object";
        }
        return "?";
    }
};

inline Data::Data() = default;
inline Data::Data(const Data&) = default;
inline Data::Data(Data&&) noexcept = default;
inline Data& Data::operator=(const Data&) = default;
inline Data& Data::operator=(Data&&) noexcept = default;
inline Data::~Data() = default;

}  // namespace gz
