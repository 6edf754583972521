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
    bool fails = false;  // stands for a machine with nothing to share with
    bool shareFile(const std::string& path, const std::string& text = {}) override {
        calls.push_back({path, text});
        return !fails;
    }
};

}  // namespace gz
