#pragma once
// The phone's gallery albums: on the desktop an album "X" is the folder $XDG_PICTURES_DIR/X/ (the
// user-dirs.dirs entry when the variable is unset, ~/Pictures as the last resort). Tests point the
// gallery at a temporary directory. Files are written atomically and never replace a picture that is
// already there: a name in use gets a free one beside it, "name (2).png", "name (3).png", ...

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/services/Result.h"

namespace gz {

class Gallery {
public:
    explicit Gallery(std::string root);

    // Writes the bytes as `fileName` into the album's folder, creating it; when that name is taken,
    // under the first free "stem (n).ext". Album and file name must be plain names (no "/", not "."
    // or ".."). Gives the path written.
    Result<std::string> saveToGallery(const std::string& album, const std::string& fileName,
                                      std::span<const uint8_t> pngBytes) const;
    std::string albumPath(const std::string& album) const;
    const std::string& root() const { return root_; }

    // Gets the path of every picture saved (the browser offers it as a download); none by default.
    std::function<void(const std::string& path)> onSaved;

    // "name.png" for 1, "name (n).png" for n > 1.
    static std::string numberedName(const std::string& fileName, int n);

    // The desktop's pictures folder as described above, without a trailing slash.
    static std::string desktopPicturesDir();

private:
    std::string root_;
};

// The user's home directory ($HOME, else the password database).
std::string homeDirectory();

}  // namespace gz
