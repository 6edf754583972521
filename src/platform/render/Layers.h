#pragma once
// The layers of one render, resolved on the calling thread so that the bands only sample, blend and
// composite: each DrawOp becomes a PreparedLayer (the frame box it may touch, its coverage, its
// source pixels tinted where needed, the 16.16 map). Between renders the copies that stay valid
// are kept: tinted pixels (a partial apply redoes only its rectangle) and the samples of transformed
// layers that stay where they are.

#include <pixman.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <tuple>
#include <vector>

#include "platform/render/Compositor.h"
#include "platform/render/Rasteriser.h"
#include "platform/render/Sampler.h"

namespace gz {

class WorkerPool;

// One op, ready to draw.
struct PreparedLayer {
    enum class Kind { Image, Coverage, Polygon } kind = Kind::Image;
    BlendMode blend = BlendMode::Over;
    size_t op = 0;                         // the DrawOp's place in the list
    raster::PixelBox bounds;               // frame pixels the op may touch
    std::vector<raster::Trapezoid> traps;  // coverage of the quad or polygon; empty for whole-pixel quads
    std::vector<Vec2> outline;             // what the traps cover, to find each row's columns
    uint8_t* mask = nullptr;               // traps rasterised over `bounds`, rows `maskStride` apart
    int maskStride = 0;

    // Source (sub-rectangle already cut out).
    sample::Source source;
    pixman_format_code_t format = PIXMAN_a8r8g8b8;
    bool transformed = false;
    int offsetX = 0, offsetY = 0;   // untransformed: source = frame - offset
    sample::ScaledColumns columns;  // transformed by a scale only: the taps of every column
    // Transformed: the sampled colours over `bounds` kept from frame to frame (none: sampled into
    // scratch), and whether this frame fills them in.
    uint32_t* sampled = nullptr;
    bool sampleNow = true;
    // Transformed layers with soft edges: the mask kept from frame to frame (none: rasterised into a
    // buffer of this render), and whether it already holds what the layer draws through (the quad's
    // coverage; for coverage layers, times the source's).
    std::vector<uint8_t>* keptMask = nullptr;
    bool maskKept = false;

    Color32 colour;       // premultiplied fill of coverage and polygons
    uint8_t alpha = 255;  // opacity of images

    const uint32_t* sourceRow(int y) const {
        return reinterpret_cast<const uint32_t*>(source.bits + size_t(y) * source.strideBytes);
    }
    const uint8_t* maskAt(int x, int y) const {
        return mask ? mask + size_t(y - bounds.y0) * maskStride + (x - bounds.x0) : nullptr;
    }
    bool ownKernels() const { return kind == Kind::Image && (transformed || blend != BlendMode::Over); }
    // Whether this render makes copies kept for the next ones (samples, masks): drawn over part of
    // the layer only, they would be kept part-made.
    bool makesKeptCopies() const { return (sampled && sampleNow) || (keptMask && !maskKept); }
};

class LayerCache {
public:
    // Resolves the ops of a width x height frame, back to front, leaving out those that draw
    // nothing, and rasterises their coverage masks on the workers. `keep` false: a frame drawn once
    // (a capture), for which no samples or masks are kept.
    void prepare(std::span<const DrawOp> ops, int width, int height, WorkerPool& pool, std::vector<PreparedLayer>& out,
                 bool keep = true);
    // After the render: drops the copies no longer drawn.
    void sweep();
    // Drops every kept copy.
    void forget();

private:
    bool prepareOne(const DrawOp& op, const raster::PixelBox& frameBox, PreparedLayer& out);
    bool preparePolygon(const DrawOp& op, const raster::PixelBox& limit, PreparedLayer& p);
    bool prepareImage(const DrawOp& op, const raster::PixelBox& limit, PreparedLayer& p);
    void rasteriseMasks(std::vector<PreparedLayer>& layers);

    // A tinted copy of a sub-rectangle of some pixels; it follows their versions.
    struct CacheKey {
        const void* pixels;
        int x, y, w, h;
        uint32_t tint;
        bool operator<(const CacheKey& o) const {
            return std::tie(pixels, x, y, w, h, tint) < std::tie(o.pixels, o.x, o.y, o.w, o.h, o.tint);
        }
    };

    struct CacheEntry {
        std::vector<uint32_t> pixels;
        uint64_t version = 0;   // of the source the copy shows
        uint64_t lastUsed = 0;  // the render that last drew with it
    };

    // Everything a transformed layer's samples depend on: the pixels (and their tint), the 16.16 map,
    // the filter and wrap, the quad and the box. A layer keeps its samples until it moves, so one that
    // appears and stays is sampled once; the buffers of layers that moved on are taken again by the
    // next ones, so one that moves every frame allocates nothing.
    using SampledKey = std::array<int64_t, 27>;
    struct Samples {
        std::unique_ptr<uint32_t[]> pixels;  // over the box; only the columns each row covers are written
        size_t capacity = 0;                 // in pixels
    };
    struct SampledEntry {
        Samples samples;
        std::vector<uint8_t> mask;  // the quad's coverage over the box, when it has soft edges
        uint64_t lastUsed = 0;
    };
    Samples takeSamples(size_t count);

    std::map<CacheKey, CacheEntry> tinted_;
    std::map<SampledKey, SampledEntry> sampled_;
    // Coverage layers keep their masks by the same key: the product of quad and source coverage
    // depends on nothing else, so a layer that stays where it is computes it once.
    struct CoverageEntry {
        std::vector<uint8_t> mask;
        uint64_t lastUsed = 0;
    };
    std::map<SampledKey, CoverageEntry> coverage_;
    std::vector<Samples> spareSamples_;
    uint64_t renders_ = 0;
    bool keep_ = true;  // of this render
    std::vector<std::vector<uint32_t>> scratch32_;
    std::vector<std::vector<uint8_t>> scratch8_;
    std::vector<std::vector<uint8_t>> masks_;  // one per layer with a coverage mask, reused frame to frame
    WorkerPool* pool_ = nullptr;
};

}  // namespace gz
