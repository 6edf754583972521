/*
 * Shares a file on the desktop by opening its folder with xdg-open and piping its path to a
 * clipboard tool, then logs what worked. Either step alone counts as success.
 */
#include "platform/services/Share.h"

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/services/Process.h"
#include "platform/services/UrlOpener.h"

namespace gz {
namespace {

// A variable that is set but empty counts as unset.
bool hasEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Puts the text on the clipboard with the first tool the session can use; false when none is there.
bool copyToClipboard(const std::string& text) {
    std::vector<std::vector<std::string>> tools;
    if (hasEnv("WAYLAND_DISPLAY")) tools.push_back({"wl-copy"});
    if (hasEnv("DISPLAY")) {
        tools.push_back({"xclip", "-selection", "clipboard"});
        tools.push_back({"xsel", "--clipboard", "--input"});
    }
    // A tool that is missing or fails to start gives way to the next one in the list.
    for (const auto& argv : tools)
        if (findExecutable(argv[0]) && spawnDetached(argv, text)) return true;
    return false;
}

}  // namespace

bool DesktopShare::shareFile(const std::string& path, const std::string& text) {
    std::string folder = path.substr(0, path.find_last_of('/'));
    // "/a.png" leaves an empty folder, which must become "/".
    if (folder.empty()) folder = path.rfind('/', 0) == 0 ? "/" : ".";
    std::string line = "Shared " + printable(path);
    if (!text.empty()) line += " with the text \"" + printable(text) + "\"";
    const bool opened = static_cast<bool>(spawnDetached({"xdg-open", folder}));
    // Both steps run before the result is formed, so an opened folder does not stop the copy.
    const bool copied = static_cast<bool>(copyToClipboard(path));
    line += opened ? "; folder opened" : "; no file manager";
    line += copied ? "; path copied to the clipboard" : "; no clipboard tool";
    Log::line(line);
    return opened || copied;
}

}  // namespace gz
