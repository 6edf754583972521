#pragma once
// A small document tree (null, bool, number, text, array, object) that scene files are read into,
// so reflected fields are read without tying components to a JSON library.

#include <string>
#include <vector>

namespace gz {

struct DataMember;

struct Data {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    bool integral = false;  // the number was written without fraction or exponent
    std::string text;
    std::vector<Data> items;                            // Array
    // Object, in file order. A vector of a struct declared here and defined below: a std::pair of
    // Data could not be named inside Data itself on every standard library.
    std::vector<DataMember> members;

    bool isNull() const { return kind == Kind::Null; }
    bool isBool() const { return kind == Kind::Bool; }
    bool isNumber() const { return kind == Kind::Number; }
    bool isString() const { return kind == Kind::String; }
    bool isArray() const { return kind == Kind::Array; }
    bool isObject() const { return kind == Kind::Object; }
    const Data* find(const std::string& key) const;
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

struct DataMember {
    std::string first;  // the key
    Data second;        // the value
};

inline const Data* Data::find(const std::string& key) const {
    for (auto& [k, v] : members)
        if (k == key) return &v;
    return nullptr;
}

}  // namespace gz
