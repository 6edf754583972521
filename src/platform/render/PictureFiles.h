#pragma once
// Picture asset files, read whole and decoded off the main thread ahead of the scene that shows them.
//
// A scene load names the picture files it is about to use (and those of the scenes it leads to) with
// prefetch(); worker threads read and decode them meanwhile. When the loader then asks for one, it
// takes the decoded pixels, waiting only if a worker is still at that file, and makes the picture
// from them on the main thread without copying. Files nobody named ahead are decoded where they are
// loaded. Decodes that a newer prefetch no longer names are dropped once finished, so waiting pixels
// stay within about one scene's pictures and those of the scenes it leads to.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/Picture.h"

namespace gz {

struct DecodedPicture {
    int width = 0, height = 0;
    PixelFormat format = PixelFormat::RGBA8;
    std::vector<uint8_t> pixels;  // rows from the bottom
    std::string error;            // set when the file could not be read or decoded
};

// Thread-safe and free of engine state: reads the whole file and decodes its PNG (RGBA8, or RGB8
// when the file has no alpha).
DecodedPicture decodePictureFile(const std::string& path);

class PictureFiles {
public:
    // Queues the files (full paths) for decoding on the workers; files queued before or already
    // decoded are not decoded again.
    static void prefetch(const std::vector<std::string>& paths);
    // The picture of a file, applied, named after the file; none with a reason when it cannot be read.
    static Ref<Picture> load(const std::string& path, std::string& error);
    // Decodes finished and not yet taken (for tests and benchmarks).
    static size_t waitingCount();
    // Waits for the workers and drops everything not taken.
    static void clear();
};

}  // namespace gz
