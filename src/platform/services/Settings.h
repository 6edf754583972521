#pragma once
// The app's settings file: "key = value" lines, "#" starts a comment line. It lives in the XDG
// config directory ($XDG_CONFIG_HOME/gramzel/settings.conf, else ~/.config/gramzel/settings.conf).
// A missing file means every default; an unknown key or a bad value is logged and the default kept.
//
// Keys: feedbackAddress, the mail address feedback goes to (a plain address, no name or query).

#include <string>
#include <string_view>

namespace gz {

struct AppSettings {
    static constexpr const char* kDefaultFeedbackAddress = "feedback@gramzel.app";

    std::string feedbackAddress = kDefaultFeedbackAddress;

    static std::string defaultPath();
    static AppSettings load(const std::string& path);
    static AppSettings load() { return load(defaultPath()); }

    // local@domain with letters, digits and ". _ + -" only, so it can stand unescaped in a link.
    static bool isPlainMailAddress(std::string_view address);
};

}  // namespace gz
