#pragma once
// Run-time permissions by name ("android.permission.CAMERA", ...). The desktop grants everything;
// the test double answers from a set the test fills and records the requests.

#include <set>
#include <string>
#include <vector>

namespace gz {

class Permissions {
public:
    virtual ~Permissions() = default;
    virtual bool hasPermission(const std::string& name) const = 0;
    // Shows the platform's request; the answer is not awaited.
    virtual void requestPermission(const std::string& name) = 0;
};

class DesktopPermissions : public Permissions {
public:
    bool hasPermission(const std::string&) const override { return true; }
    void requestPermission(const std::string&) override {}
};

class ScriptedPermissions : public Permissions {
public:
    std::set<std::string> granted;
    std::vector<std::string> requests;
    // A request grants the permission, as a user who taps "allow".
    bool grantOnRequest = false;

    bool hasPermission(const std::string& name) const override { return granted.count(name) > 0; }
    void requestPermission(const std::string& name) override {
        requests.push_back(name);
        if (grantOnRequest) granted.insert(name);
    }
};

}  // namespace gz
