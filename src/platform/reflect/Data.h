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

}  // namespace gz
