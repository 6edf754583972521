#pragma once
// The share sheet: hand one file (and an optional text) to the user's other programs. On the
// desktop there is no share sheet, so the file is revealed in the file manager and its path put on
// the clipboard, and the share is logged. The test double records the calls. False when nothing
// on the machine took the file (no file manager and no clipboard), so the caller can say so.

#include <string>
#include <vector>

namespace gz {

class Share {
public:
    virtual ~Share() = default;
    virtual bool shareFile(const std::string& path, const std::string& text = {}) = 0;
    // Shares an address with a text where the platform shares addresses (the page does); false
    // where it does not, and the caller shares a picture instead.
    virtual bool shareLink(const std::string& url, const std::string& text) {
        (void)url, (void)text;
        return false;
    }
};

class DesktopShare : public Share {
public:
    bool shareFile(const std::string& path, const std::string& text = {}) override;
};

class RecordingShare : public Share {
public:
    struct Call {
        std::string path;
        std::string text;
    };
    std::vector<Call> calls;
    std::vector<Call> links;   // the address in `path`
    bool fails = false;        // stands for a machine with nothing to share with
    bool sharesLinks = false;  // as the page does
    bool shareFile(const std::string& path, const std::string& text = {}) override {
        calls.push_back({path, text});
        return !fails;
    }
    bool shareLink(const std::string& url, const std::string& text) override {
        if (sharesLinks) links.push_back({url, text});
        return sharesLinks;
    }
};

}  // namespace gz
