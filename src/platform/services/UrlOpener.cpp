/*
 * Checks a link against a short list of schemes before a subclass launches it. openUrl() asks
 * refusal() first and calls launch() only when the reason comes back empty; printable() keeps
 * refused text from breaking up the log line.
 */
#include "platform/services/UrlOpener.h"

#include <cctype>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/services/Process.h"

namespace gz {

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            // Room for four characters such as "\x1b" and the terminator.
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string UrlOpener::refusal(std::string_view url) {
    if (url.empty()) return "empty link";
    // Checked before the scheme, so no kind of link gets through with a control character.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return "control character in the link";
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return "no scheme";
    std::string scheme;
    for (char c : url.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Mail and app-store links carry an address, not a host.
    if (scheme == "mailto" || scheme == "market" || scheme == "itms-apps")
        return colon + 1 < url.size() ? "" : "no address";
    if (scheme != "http" && scheme != "https") return "scheme \"" + scheme + "\" is not allowed";
    std::string_view rest = url.substr(colon + 1);
    if (rest.size() < 3 || rest.substr(0, 2) != "//") return "no host";
    return "";
}

bool UrlOpener::openUrl(const std::string& url) {
    if (std::string why = refusal(url); !why.empty()) {
        Log::line("Refused to open \"" + printable(url) + "\": " + why);
        return false;
    }
    return launch(url);
}

bool DesktopUrlOpener::launch(const std::string& url) {
    if (auto started = spawnDetached({"xdg-open", url}); !started) {
        // The link goes in without printable(), as openUrl() has already refused control
        // characters.
        Log::line("Cannot open \"" + url + "\": " + started.reason());
        return false;
    }
    return true;
}

}  // namespace gz
