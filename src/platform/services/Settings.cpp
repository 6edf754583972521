/*
 * Reads the settings file line by line into an AppSettings that starts out with the defaults. Each
 * line is trimmed, split at "=" and matched against the one known key, and its value must pass
 * isPlainMailAddress() before it replaces the current one. A line that fails a step costs only
 * itself, so the caller gets usable settings in every case.
 */
#include "platform/services/Settings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/services/Gallery.h"
#include "platform/services/UrlOpener.h"

namespace gz {
namespace {

std::string trim(std::string_view s) {
    // "\r" counts as blank, so files with CRLF line ends read the same.
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

// Dots may stand inside a part but not at its ends; "_" and "+" pass only before the "@".
bool plainPart(std::string_view part, bool domain) {
    if (part.empty() || part.front() == '.' || part.back() == '.') return false;
    for (unsigned char c : part) {
        if (std::isalnum(c) || c == '.' || c == '-') continue;
        if (!domain && (c == '_' || c == '+')) continue;
        return false;
    }
    return true;
}

}  // namespace

std::string AppSettings::defaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The base directory spec ignores relative values.
    std::string base = config && *config == '/' ? std::string(config) : homeDirectory() + "/.config";
    return base + "/gramzel/settings.conf";
}

bool AppSettings::isPlainMailAddress(std::string_view address) {
    size_t at = address.find('@');
    if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos) return false;
    // With "@" as the last character the second substr is empty, which plainPart() refuses.
    return address.size() <= 254 && plainPart(address.substr(0, at), false) && plainPart(address.substr(at + 1), true);
}

AppSettings AppSettings::load(const std::string& path) {
    AppSettings settings;
    std::ifstream in(path);
    if (!in) return settings;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string text = trim(line);
        if (text.empty() || text.front() == '#') continue;
        const std::string where = path + ":" + std::to_string(number);
        // The first "=" splits the line, so "a = b=c" gives the key "a" and the value "b=c".
        size_t eq = text.find('=');
        if (eq == std::string::npos) {
            Log::line("Settings " + where + ": not a \"key = value\" line");
            continue;
        }
        std::string key = trim(std::string_view(text).substr(0, eq));
        std::string value = trim(std::string_view(text).substr(eq + 1));
        if (key != "feedbackAddress") {
            Log::line("Settings " + where + ": unknown key \"" + printable(key) + "\"");
            continue;
        }
        if (!isPlainMailAddress(value)) {
            // The line is skipped: what an earlier line set (or the default) stays, and is named.
            Log::line("Settings " + where + ": \"" + printable(value) + "\" is not a plain mail address; keeping " +
                      settings.feedbackAddress);
            continue;
        }
        // Reading goes on after a hit, so of several valid lines the last one wins.
        settings.feedbackAddress = value;
    }
    return settings;
}

}  // namespace gz
