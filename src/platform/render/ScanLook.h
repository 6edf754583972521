#pragma once
// The scan look: a photo drawn as the template's probe would have seen it.
//
// A template ships its look beside its picture (NAME_scan.png, NAME_scan.json, written by the
// template generator): the tone ramp from black to its brightest echo, its fine speckle without
// the tissue's large shapes, and its imaging sector with a soft edge. A photo in the Scan blend is
// turned into a layer in the template's own pixels: its luminance after a gentle contrast curve
// through the ramp, its border feathered (times the eraser's alpha), softened as ultrasound is,
// the template's speckle running through it, and nothing of it outside the sector.
//
// The look is kept per template picture (and its thumbnail, which shares it, scaled). The kernels
// split their rows over a worker pool; the result does not depend on the number of workers.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Compositor.h"
#include "platform/render/Rasteriser.h"

namespace gz {

class Picture;
class WorkerPool;

struct ScanLook {
    int width = 0, height = 0;         // the fields' size: the template's pixels
    std::array<uint32_t, 256> ramp{};  // opaque 0xffRRGGBB, black .. the brightest echo
    std::vector<uint8_t> grain;        // rows from the top; 128 is the speckle's mean
    std::vector<uint8_t> sector;       // rows from the top; the sector's coverage 0..255
    raster::PixelBox sectorBox;        // where `sector` is not zero

    // From the generator's files; none with the reason in `error`.
    static std::shared_ptr<const ScanLook> load(const std::string& pngFile, const std::string& jsonFile,
                                                std::string& error);
    // The look of a picture file in a "templates" folder (a template or its thumbnail), from the
    // files beside it; none for any other picture. Read once per template.
    static std::shared_ptr<const ScanLook> forFile(const std::string& pictureFile);
    // Which look a picture carries (none for every other picture, and once it is destroyed).
    static void attach(const Picture& picture, std::shared_ptr<const ScanLook> look);
    static std::shared_ptr<const ScanLook> of(const Picture* picture);
};

namespace scan {

// How strongly the speckle modulates the photo's tones (0: not at all, 1: as in the template).
inline constexpr float kGrainStrength = 0.85f;
// The photo's border fades out over this share of its shorter side.
inline constexpr float kFeatherShare = 0.12f;

// A photo's tones and feathered alpha, made once per version of its pixels.
struct PreparedPhoto {
    int width = 0, height = 0;
    // Pairs per pixel, rows from the top: the tone (0..255, after levels and the contrast curve)
    // times the alpha, and the alpha (0..1, times the border's feather).
    std::vector<float> planes;
};
// From premultiplied ARGB rows from the top.
void prepare(const uint32_t* argb, int width, int height, PreparedPhoto& out, WorkerPool* pool = nullptr);

// A layer in the backdrop's pixels: premultiplied ARGB over `box`, rows from the top.
struct Layer {
    raster::PixelBox box;
    std::vector<uint32_t> pixels;
};
// The photo through the look onto a backdrop of backdropWidth x backdropHeight pixels (the look is
// scaled onto it). `photoToBackdrop` maps photo pixel coordinates (from the top-left, y down) to
// backdrop pixel coordinates. An empty box when nothing of the photo lands in the sector.
void render(const PreparedPhoto& photo, const Affine2& photoToBackdrop, int backdropWidth, int backdropHeight,
            const ScanLook& look, Layer& out, WorkerPool* pool = nullptr);

// What a renderer drawing in the Scan blend keeps from frame to frame: the prepared photo (until its
// pixels change) and the layer (until the photo, its place on the backdrop or the backdrop changes).
struct State {
    const void* photoPixels = nullptr;
    uint64_t photoVersion = 0;
    PreparedPhoto photo;
    const ScanLook* look = nullptr;
    std::array<float, 6> map{};
    int backdropWidth = 0, backdropHeight = 0;
    uint64_t layerVersion = 0;
    Layer layer;
};

// Appends the photo op `photo` (in the Scan blend) to `ops` as its layer on the nearest backdrop
// below it that has a look; false, appending nothing, when there is none. The layer is made at the
// backdrop's own resolution when the frame shows the backdrop at that size or more, coarser (down
// to an eighth) when it shows it smaller.
bool appendLayer(State& state, const DrawOp& photo, std::vector<DrawOp>& ops, WorkerPool* pool);

}  // namespace scan
}  // namespace gz
