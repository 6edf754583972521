#pragma once
// The compositor: draws a list of layers into a premultiplied ARGB32 frame with pixman.
//
// It knows nothing of nodes or cameras: the scene side (Renderer) turns sprite renderers, lines and
// text labels into DrawOps, already sorted back to front and transformed to frame pixels. The frame is
// drawn in horizontal bands on a small worker pool; every band samples exactly as a whole frame would,
// so the bytes never depend on the band count.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Picture.h"

namespace gz {

class WorkerPool;

enum class BlendMode {
    Over,      // straight-alpha "over" of the tinted source (the plain sprite shader)
    Multiply,  // separable blend modes of W3C compositing, source tinted and faded by opacity
    Overlay,
    Screen,
    Coverage,  // fills the source's coverage (its alpha) with the tint colour and alpha (text shader)
    Scan,      // the template's scan look (ScanLook.h); drawn as an Over layer made by the sprite renderer
};

// A source image: premultiplied ARGB32 rows from the top (Picture::premultiplied()), or an 8-bit
// coverage mask rows from the top (glyph runs). Exactly one of the two pointers is set. Coverage
// rows whose stride or start is not a multiple of 4 bytes are copied before drawing.
struct SourceImage {
    const uint32_t* argb = nullptr;
    const uint8_t* a8 = nullptr;
    int width = 0, height = 0;
    int strideBytes = 0;
    // Non-zero: names these exact pixels (Picture::version()), so derived copies such as tinted ones
    // are kept from frame to frame. Zero: nothing is cached.
    uint64_t version = 0;
    // The picture these pixels are of, if any: after a partial apply() a kept copy redoes only the
    // rectangle that changed.
    const Picture* picture = nullptr;

    // The premultiplied copy of a picture as of its last apply() (empty before the first).
    static SourceImage of(const Picture& picture);
};

struct DrawOp {
    enum class Kind { Image, Polygon };
    Kind kind = Kind::Image;

    // Image: the source sub-rectangle (pixels, origin top-left of the source, y down; an empty rect
    // is the whole source) and the map from source pixel coordinates (of the whole source, not of
    // the rect) to frame pixel coordinates (origin top-left, y down). The quad the rect maps to is
    // drawn, with anti-aliased edges unless it lies on whole pixels; `wrap` only decides what
    // bilinear sampling reads beyond the rect's border.
    SourceImage source;
    Rect sourceRect;
    Affine2 sourceToFrame;
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;
    Color tint = Color::white();  // multiplies the source colour; its alpha is the opacity
    BlendMode blend = BlendMode::Over;

    // Polygon: a closed outline in frame pixels, filled (non-zero winding) with `tint`, anti-aliased,
    // combined with the frame by `blend` (Coverage draws as Over).
    std::vector<Vec2> polygon;

    // Optional clip in frame pixels (x, y of the top-left corner, width, height); empty = none.
    Rect clip;
};

class Compositor {
public:
    // `threads` workers draw the bands (0 or 1: everything on the calling thread).
    explicit Compositor(int threads = 2);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // Clears the frame to `background` (straight alpha, premultiplied on write) and draws the ops in
    // order. `frame` is width x height premultiplied ARGB32, rows from the top, `strideBytes` apart.
    // `bands` = 0 picks a few bands per worker.
    void render(uint32_t* frame, int width, int height, int strideBytes, const Color& background,
                std::span<const DrawOp> ops, int bands = 0);
    // The same frame's rows [firstRow, firstRow + rowCount) only, with the same bytes: `frame` holds
    // just those rows, the first of them at its start.
    // `once`: a frame drawn once (a capture), so the samples of turned and scaled layers are not kept
    // for the next render. `rowsDone`, if set, is called on the worker that drew them with each run
    // of rows finished (frame rows from, count, the first of them, bytes from row to row) while they
    // are still in cache. With `rowsDone` the frame may be null: each run is drawn into a buffer of
    // its own, good until the call returns.
    using RowsDone = std::function<void(int from, int count, const uint32_t* rows, int strideBytes)>;
    void renderRows(uint32_t* frame, int width, int height, int firstRow, int rowCount, int strideBytes,
                    const Color& background, std::span<const DrawOp> ops, int bands = 0, bool once = false,
                    const RowsDone& rowsDone = {});

    // Like render(), into a frame that holds what the last renderChanges() drew into it: only the
    // pixels the layers that changed since then (moved, restyled, new pixels, added or removed) may
    // touch are drawn again, the rest stays. A layer counts as unchanged only when its pixels are
    // named by a version. `all`, another frame or size, or forget() in between: the whole frame.
    void renderChanges(uint32_t* frame, int width, int height, int strideBytes, const Color& background,
                       std::span<const DrawOp> ops, bool all = false, int bands = 0);

    int threads() const;
    // Threads that draw a frame drawn once (renderRows with `once`): a one-off capture may use more
    // of the machine than a screen frame. 0 (the default): the machine's cores, up to 8, and never
    // fewer than threads(); a compositor of one thread keeps its captures on one too.
    void setCaptureThreads(int threads);
    int captureThreads() const;
    // Drops the copies kept between frames (tinted and sampled layers): the next frame is drawn
    // from the pictures alone.
    void forget();
    // The workers, for other per-frame work split the same way (reading a frame back, say).
    WorkerPool& workers() { return *pool_; }

private:
    void draw(uint32_t* frame, int width, int height, int firstRow, int rowCount, int strideBytes,
              const Color& background, std::span<const DrawOp> ops, int bands, bool changesOnly, bool all, bool once,
              const RowsDone& rowsDone);
    struct State;  // tinted copies kept between frames, scratch buffers of one frame
    std::unique_ptr<WorkerPool> pool_;
    std::unique_ptr<State> state_;
};

}  // namespace gz
