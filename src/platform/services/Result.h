#pragma once
// Failures of platform services as values: an IoError carries a reason a person can read, and
// Result<T> holds either the value or that error. Nothing in the services layer throws.

#include <string>
#include <utility>
#include <variant>

namespace gz {

struct IoError {
    std::string reason;
    int code = 0;  // the system's errno when it told why, else 0
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(IoError error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    // Only valid when ok().
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    // Only valid when !ok().
    const IoError& error() const { return std::get<1>(v_); }
    const std::string& reason() const { return error().reason; }

private:
    std::variant<T, IoError> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(IoError error) : error_(std::move(error)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const IoError& error() const { return error_; }
    const std::string& reason() const { return error_.reason; }

private:
    IoError error_;
    bool ok_ = true;
};

using Status = Result<void>;

}  // namespace gz
