#pragma once
// The cut-out command: `gramzel cutout PHOTO -o OUT.png [--rect X,Y,W,H]` writes the photo,
// upright and at full size, as RGBA whose background is see-through. Without a rectangle the
// subject is looked for around the face found, or in a centred box of 90 %.

#include <optional>
#include <string>
#include <vector>

#include "platform/render/Picture.h"

namespace gz {

struct CutoutCommandOptions {
    std::string photo;
    std::string output;
    std::optional<PixelRect> rect;  // pixels of the upright photo, from its top-left corner
    int threads = 2;
    bool help = false;

    // The arguments after "cutout". False with a message on a usage error.
    static bool parse(const std::vector<std::string>& args, CutoutCommandOptions& out, std::string& error);
};

// Runs the command: 0 when the picture was written, 1 when the photo could not be read or the
// picture not written, 2 on a usage error.
int runCutoutCommand(const std::vector<std::string>& args);

extern const char* const kCutoutHelp;

}  // namespace gz
