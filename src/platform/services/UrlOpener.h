#pragma once
// The URL opener for web, mail and app-store links. Only http, https, mailto and the store schemes
// market and itms-apps are opened (scheme compared case-insensitively, no control characters
// anywhere); anything else is refused with a log line, whichever implementation is installed, so a
// scene can never make us open a local file or run a script. The desktop hands the link to
// xdg-open, without a shell.

#include <string>
#include <string_view>
#include <vector>

namespace gz {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the link was handed on.
    bool openUrl(const std::string& url);
    // Empty when allowed; otherwise the reason.
    static std::string refusal(std::string_view url);

protected:
    virtual bool launch(const std::string& url) = 0;
};

class DesktopUrlOpener : public UrlOpener {
protected:
    bool launch(const std::string& url) override;
};

class RecordingUrlOpener : public UrlOpener {
public:
    std::vector<std::string> opened;
    bool fails = false;  // stands for a machine with nothing to open links with

protected:
    bool launch(const std::string& url) override {
        if (fails) return false;
        opened.push_back(url);
        return true;
    }
};

// A text safe to put in a log line: control characters become \xNN.
std::string printable(std::string_view text);

}  // namespace gz
