/*
 * Both classes undo their effect in the destructor, so a test that leaves early on a failed ASSERT
 * still cleans up.
 */
#pragma once
// Small helpers shared by the service tests: a temporary directory and a scoped environment variable.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace gz::test {

class TempDir {
public:
    TempDir() {
        // mkdtemp writes the generated name over the X's in place, so pattern holds the real path
        // afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "gramzel-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied because the setenv below may invalidate the pointer; an empty
        // old_ means the variable was unset.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace gz::test
