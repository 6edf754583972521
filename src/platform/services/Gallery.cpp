/*
 * Saves encoded pictures into album folders under one root and works out where the desktop's
 * pictures folder lies. A save checks both names, creates the album folder, then lets
 * writeNewFileAtomically ask numberedName for candidates until one is free, and finally reports
 * the path through onSaved. The folder lookup is static and separate from saving: the environment
 * variable comes first, then the user-dirs file, then Pictures under the home directory.
 */
#include "platform/services/Gallery.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/services/Files.h"

namespace gz {
namespace {

// Keeps the joined path exactly one level below its parent, since a slash or a dot name could lead
// elsewhere. Reading the bytes as unsigned lets UTF-8 names through: 0xC3 would be negative as a
// signed char and fail the 0x20 test.
bool isPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7f) return false;
    return true;
}

std::string strip(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The XDG_PICTURES_DIR line of user-dirs.dirs: XDG_PICTURES_DIR="$HOME/Pictures" (a path relative to
// $HOME or an absolute one, in double quotes). Empty when absent or malformed.
std::string picturesFromUserDirs(const std::string& home) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string config = configHome && *configHome == '/' ? configHome : home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        if (value.size() < 2 || value.front() != '"') return "";
        size_t close = value.find('"', 1);
        if (close == std::string::npos) return "";
        value = value.substr(1, close - 1);
        std::string path;
        // The text after the five characters of $HOME is appended: "$HOME/Bilder" with home
        // /home/u gives /home/u/Bilder.
        if (value.rfind("$HOME", 0) == 0) path = home + value.substr(5);
        else if (!value.empty() && value.front() == '/') path = value;
        else return "";
        path = strip(path);
        // Pointing the folder at $HOME itself is how users switch it off.
        return path == strip(home) ? "" : path;
    }
    return "";
}

}  // namespace

// Only the last dot splits the name: "a.tar.gz" with n = 2 becomes "a.tar (2).gz", while ".hidden"
// becomes ".hidden (2)".
std::string Gallery::numberedName(const std::string& fileName, int n) {
    if (n <= 1) return fileName;
    const size_t dot = fileName.find_last_of('.');
    // A leading dot starts a hidden name, not an extension.
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? fileName.substr(0, dot) : fileName;
    const std::string extension = hasExtension ? fileName.substr(dot) : "";
    return stem + " (" + std::to_string(n) + ")" + extension;
}

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return strip(home);
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return strip(pw->pw_dir);
    return "/tmp";
}

std::string Gallery::desktopPicturesDir() {
    const char* env = std::getenv("XDG_PICTURES_DIR");
    // A relative value is ignored, since it would depend on the working directory.
    if (env && *env == '/') return strip(env);
    const std::string home = homeDirectory();
    std::string fromFile = picturesFromUserDirs(home);
    return fromFile.empty() ? home + "/Pictures" : fromFile;
}

Gallery::Gallery(std::string root) : root_(strip(std::move(root))) {}

std::string Gallery::albumPath(const std::string& album) const { return joinPath(root_, album); }

Result<std::string> Gallery::saveToGallery(const std::string& album, const std::string& fileName,
                                           std::span<const uint8_t> pngBytes) const {
    if (!isPlainName(album)) return IoError{"bad album name \"" + album + "\""};
    if (!isPlainName(fileName)) return IoError{"bad file name \"" + fileName + "\""};
    const std::string dir = albumPath(album);
    if (auto made = makeDirectories(dir); !made) return made.error();
    auto written = writeNewFileAtomically(dir, [&](int n) { return numberedName(fileName, n); }, pngBytes);
    // Runs before the return and only on success, when the file is already complete under its
    // final name.
    if (written && onSaved) onSaved(*written);
    return written;
}

}  // namespace gz
