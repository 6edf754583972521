#include "platform/render/Compositor.h"

#include <pixman.h>

#include <algorithm>
#include <thread>
#include <unordered_map>

#include "platform/render/BlendKernels.h"
#include "platform/render/Layers.h"
#include "platform/render/WorkerPool.h"

namespace gz {

using raster::PixelBox;

SourceImage SourceImage::of(const Picture& picture) {
    SourceImage s;
    if (picture.premultiplied().empty()) return s;
    s.argb = picture.premultiplied().data();
    s.width = picture.width();
    s.height = picture.height();
    s.strideBytes = picture.width() * 4;
    s.version = picture.version();
    s.picture = &picture;
    return s;
}

namespace {

struct ImageDeleter {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using Image = std::unique_ptr<pixman_image_t, ImageDeleter>;

// pixman's 16-bit colour channels; v * 257 converts back to v exactly.
Image solid(const Color32& premul) {
    pixman_color_t c{uint16_t(premul.r * 257), uint16_t(premul.g * 257), uint16_t(premul.b * 257),
                     uint16_t(premul.a * 257)};
    return Image(pixman_image_create_solid_fill(&c));
}

// The rows of the frame being drawn: all of them, or a window that starts at frame row `first`.
struct FrameRows {
    uint32_t* pixels;
    int strideBytes;
    int first;
};

inline uint32_t* rowOf(const FrameRows& f, int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(f.pixels) + size_t(y - f.first) * f.strideBytes);
}

struct BandScratch {
    std::vector<uint32_t> rows;  // the band's rows, when drawn without a frame
    std::vector<uint32_t> strip;
    std::vector<uint8_t> coverage;
    std::vector<int16_t> blended;
};

// Rows of source samples drawn at a time: enough to amortise a pixman call, few enough to stay in cache.
constexpr int kStripRows = 16;

// Composites (src IN mask) onto the frame inside `r` with a blend mode. Over runs in pixman; the
// separable modes let pixman sample into a strip of rows first, then blend exactly.
void draw(BlendMode mode, pixman_image_t* src, pixman_image_t* mask, pixman_image_t* dst, const FrameRows& frame,
          std::vector<uint32_t>& strip, int sx, int sy, int mx, int my, const PixelBox& r) {
    const int w = r.width(), h = r.height();
    if (mode == BlendMode::Over || mode == BlendMode::Coverage) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, sx, sy, mx, my, r.x0, r.y0 - frame.first, w, h);
        return;
    }
    strip.resize(size_t(w) * kStripRows);
    Image rows(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, kStripRows, strip.data(), w * 4));
    for (int y = r.y0; y < r.y1; y += kStripRows) {
        const int n = std::min(kStripRows, r.y1 - y);
        pixman_image_composite32(PIXMAN_OP_SRC, src, mask, rows.get(), sx, sy + (y - r.y0), mx, my + (y - r.y0), 0, 0,
                                 w, n);
        for (int k = 0; k < n; ++k)
            blend::compositeSpan(mode, strip.data() + size_t(k) * w, nullptr, 255,
                                 rowOf(frame, y + k) + r.x0, w);
    }
}

// The colours of a transformed image on frame row y, columns [x, x + count): the kept samples
// (sampled now the first time), or sampled into the band's scratch.
const uint32_t* coloursOf(const PreparedLayer& p, int x, int y, int count, BandScratch& scratch) {
    uint32_t* colours =
        p.sampled ? p.sampled + size_t(y - p.bounds.y0) * p.bounds.width() + (x - p.bounds.x0) : scratch.strip.data();
    if (!p.sampleNow) return colours;
    if (p.source.scaleOnly())
        p.columns.row(p.source, x, y, count, colours, scratch.blended);
    else
        sample::row(p.source, x, y, count, colours);
    return colours;
}

// Images through the exact kernels: transformed ones are sampled row by row across only the
// columns their quad may cover, untransformed ones are read in place.
void drawImage(const PreparedLayer& p, const PixelBox& r, const FrameRows& frame, BandScratch& scratch) {
    if (!p.transformed) {
        for (int y = r.y0; y < r.y1; ++y) {
            const uint32_t* in = p.sourceRow(y - p.offsetY) + (r.x0 - p.offsetX);
            blend::compositeSpan(p.blend, in, p.maskAt(r.x0, y), p.alpha, rowOf(frame, y) + r.x0, r.width());
        }
        return;
    }
    scratch.strip.resize(size_t(r.width()));
    for (int y = r.y0; y < r.y1; ++y) {
        const auto [x0, x1] = p.outline.empty() ? std::pair{r.x0, r.x1} : raster::rowSpan(p.outline, y, r.x0, r.x1);
        if (x1 <= x0) continue;
        const uint32_t* colours = coloursOf(p, x0, y, x1 - x0, scratch);
        blend::compositeSpan(p.blend, colours, p.maskAt(x0, y), p.alpha, rowOf(frame, y) + x0, x1 - x0);
    }
}

// Everything else through pixman: untransformed Over images, coverage (text) and polygons.
void drawWithPixman(const PreparedLayer& p, const PixelBox& r, pixman_image_t* dst, const FrameRows& frame,
                    BandScratch& scratch) {
    Image mask;
    if (p.mask)
        mask.reset(pixman_image_create_bits(PIXMAN_a8, r.width(), r.height(),
                                            reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(p.maskAt(r.x0, r.y0))),
                                            p.maskStride));
    if (p.kind == PreparedLayer::Kind::Polygon) {
        Image fill = solid(p.colour);
        draw(p.blend, fill.get(), mask.get(), dst, frame, scratch.strip, 0, 0, 0, 0, r);
        return;
    }
    Image src(pixman_image_create_bits(p.format, p.source.width, p.source.height,
                                       reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(p.source.bits)),
                                       p.source.strideBytes));
    pixman_image_set_filter(src.get(), p.source.nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src.get(), p.source.repeat ? PIXMAN_REPEAT_NORMAL : PIXMAN_REPEAT_PAD);
    if (p.transformed) {
        pixman_transform_t t{};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j) t.matrix[i][j] = p.source.m[i][j];
        t.matrix[2][2] = pixman_fixed_1;
        pixman_image_set_transform(src.get(), &t);
    }
    const int sx = p.transformed ? r.x0 : r.x0 - p.offsetX;
    const int sy = p.transformed ? r.y0 : r.y0 - p.offsetY;
    if (p.kind == PreparedLayer::Kind::Coverage) {
        Image fill = solid(p.colour);
        if (mask) {
            // Quad edge coverage times the source's coverage (in this band's rows of the op's
            // mask, unless an earlier render left the product there), then the tint through both.
            if (!p.maskKept) {
                if (p.transformed) {
                    // As pixman's IN would, sampling only the columns the quad covers (the mask is
                    // 0 beside them).
                    scratch.coverage.resize(size_t(r.width()));
                    for (int y = r.y0; y < r.y1; ++y) {
                        const auto [x0, x1] = raster::rowSpan(p.outline, y, r.x0, r.x1);
                        if (x1 <= x0) continue;
                        sample::alphaRow(p.source, p.format == PIXMAN_a8, x0, y, x1 - x0, scratch.coverage.data());
                        uint8_t* m = p.mask + size_t(y - p.bounds.y0) * p.maskStride + (x0 - p.bounds.x0);
                        for (int i = 0; i < x1 - x0; ++i)
                            m[i] = uint8_t(blend::mulDiv255(m[i], scratch.coverage[size_t(i)]));
                    }
                } else {
                    pixman_image_composite32(PIXMAN_OP_IN, src.get(), nullptr, mask.get(), sx, sy, 0, 0, 0, 0,
                                             r.width(), r.height());
                }
            }
            draw(p.blend, fill.get(), mask.get(), dst, frame, scratch.strip, 0, 0, 0, 0, r);
        } else {
            draw(p.blend, fill.get(), src.get(), dst, frame, scratch.strip, 0, 0, sx, sy, r);
        }
        return;
    }
    // Untransformed Over: pixman's own operator is exact.
    Image opacity;
    if (p.alpha != 255) opacity = solid({0, 0, 0, p.alpha});
    draw(p.blend, src.get(), opacity.get(), dst, frame, scratch.strip, sx, sy, 0, 0, r);
}

// The columns [x0, x1) of frame row y that a layer drawn as opaque replaces whatever is under
// (none where it leaves the row): its whole row span without soft edges, else the first run of
// full coverage of its mask.
std::pair<int, int> coveredColumns(const PreparedLayer& o, int y) {
    if (y < o.bounds.y0 || y >= o.bounds.y1) return {0, 0};
    const auto [sx0, sx1] = o.transformed && !o.outline.empty()
                                ? raster::rowSpan(o.outline, y, o.bounds.x0, o.bounds.x1)
                                : std::pair{o.bounds.x0, o.bounds.x1};
    if (!o.mask || sx1 <= sx0) return {sx0, sx1};
    const uint8_t* m = o.maskAt(sx0, y);
    const int n = sx1 - sx0;
    int l = 0;
    while (l < n && m[l] != 255) ++l;
    int r = l;
    while (r < n && m[r] == 255) ++r;
    return {sx0 + l, sx0 + r};
}

// Whether every pixel of some ARGB32 rows is opaque.
bool allOpaque(const SourceImage& s) {
    for (int y = 0; y < s.height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(s.argb) + size_t(y) * s.strideBytes);
        uint32_t all = 0xff000000u;
        for (int x = 0; x < s.width; ++x) all &= row[x];
        if (all >> 24 != 255) return false;
    }
    return true;
}

// Whether two ops draw the very same pixels, their sources unchanged (named by the same version).
bool sameOp(const DrawOp& a, const DrawOp& b) {
    if (a.kind != b.kind || !(a.tint == b.tint) || a.blend != b.blend || !(a.clip == b.clip)) return false;
    if (a.kind == DrawOp::Kind::Polygon) return a.polygon == b.polygon;
    const SourceImage &s = a.source, &t = b.source;
    return s.version != 0 && s.version == t.version && s.argb == t.argb && s.a8 == t.a8 && s.width == t.width &&
           s.height == t.height && s.strideBytes == t.strideBytes && a.sourceRect == b.sourceRect &&
           a.filter == b.filter && a.wrap == b.wrap && a.sourceToFrame.a == b.sourceToFrame.a &&
           a.sourceToFrame.b == b.sourceToFrame.b && a.sourceToFrame.c == b.sourceToFrame.c &&
           a.sourceToFrame.d == b.sourceToFrame.d && a.sourceToFrame.tx == b.sourceToFrame.tx &&
           a.sourceToFrame.ty == b.sourceToFrame.ty;
}

PixelBox unite(const PixelBox& a, const PixelBox& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

struct Compositor::State {
    LayerCache layers;
    std::vector<PreparedLayer> prepared;
    std::vector<BandScratch> bands;
    // What the last renderChanges() drew, and where: the frame box of every op (empty: drew nothing).
    struct Drawn {
        bool valid = false;
        const uint32_t* frame = nullptr;
        int width = 0, height = 0, strideBytes = 0;
        Color background;
        std::vector<DrawOp> ops;
        std::vector<PixelBox> boxes;
    } drawn;
    // Whether the pixels of a version are all opaque, for the versions the last capture drew.
    std::unordered_map<uint64_t, bool> opaque;
    // The workers of frames drawn once, made on the first of them.
    std::unique_ptr<WorkerPool> capturePool;
    int captureThreads = 0;
};

Compositor::Compositor(int threads) : pool_(std::make_unique<WorkerPool>(threads)), state_(std::make_unique<State>()) {}
Compositor::~Compositor() = default;
int Compositor::threads() const { return pool_->size(); }

int Compositor::captureThreads() const {
    if (state_->captureThreads > 0) return state_->captureThreads;
#if defined(__EMSCRIPTEN__)
    return pool_->size();  // the page has only the threads it started with
#else
    if (pool_->size() <= 1) return 1;
    return std::max(pool_->size(), std::min(int(std::thread::hardware_concurrency()), 8));
#endif
}

void Compositor::setCaptureThreads(int threads) {
    if (threads == state_->captureThreads) return;
    state_->captureThreads = threads;
    state_->capturePool.reset();
}

void Compositor::forget() {
    state_->layers.forget();
    state_->drawn.valid = false;
}

void Compositor::render(uint32_t* frame, int width, int height, int strideBytes, const Color& background,
                        std::span<const DrawOp> ops, int bands) {
    renderRows(frame, width, height, 0, height, strideBytes, background, ops, bands);
}

void Compositor::renderRows(uint32_t* frame, int width, int height, int firstRow, int rowCount, int strideBytes,
                            const Color& background, std::span<const DrawOp> ops, int bands, bool once,
                            const RowsDone& rowsDone) {
    draw(frame, width, height, firstRow, rowCount, strideBytes, background, ops, bands, false, true, once, rowsDone);
}

void Compositor::renderChanges(uint32_t* frame, int width, int height, int strideBytes, const Color& background,
                               std::span<const DrawOp> ops, bool all, int bands) {
    draw(frame, width, height, 0, height, strideBytes, background, ops, bands, true, all, false, {});
}

void Compositor::draw(uint32_t* frame, int width, int height, int firstRow, int rowCount, int strideBytes,
                      const Color& background, std::span<const DrawOp> ops, int bands, bool changesOnly, bool all,
                      bool once, const RowsDone& rowsDone) {
    if ((!frame && !rowsDone) || width <= 0 || height <= 0 || firstRow < 0 || rowCount <= 0 ||
        firstRow + rowCount > height)
        return;
    State& st = *state_;
    std::vector<PreparedLayer>& prepared = st.prepared;
    st.layers.prepare(ops, width, height, *pool_, prepared, !once);

    // The pixels to draw: the rows asked for, or only those the changed layers touch now or did before.
    PixelBox dirty{0, firstRow, width, firstRow + rowCount};
    if (changesOnly) {
        State::Drawn& d = st.drawn;
        std::vector<PixelBox> boxes(ops.size());
        for (const PreparedLayer& p : prepared) boxes[p.op] = p.bounds;
        const bool comparable = !all && d.valid && d.frame == frame && d.width == width && d.height == height &&
                                d.strideBytes == strideBytes && d.background == background &&
                                d.ops.size() == ops.size();
        if (comparable) {
            std::vector<bool> changed(ops.size());
            PixelBox box;
            for (size_t i = 0; i < ops.size(); ++i)
                if (!sameOp(ops[i], d.ops[i])) {
                    changed[i] = true;
                    box = unite(box, unite(boxes[i], d.boxes[i]));
                }
            // A layer that stayed but lost its kept copies (a capture in between, say) makes them
            // again, over the whole of it.
            const bool remake = std::any_of(prepared.begin(), prepared.end(), [&](const PreparedLayer& p) {
                return !changed[p.op] && p.makesKeptCopies() &&
                       !(box.x0 <= p.bounds.x0 && box.y0 <= p.bounds.y0 && box.x1 >= p.bounds.x1 &&
                         box.y1 >= p.bounds.y1);
            });
            if (!remake) dirty = box.intersect(dirty);
        }
        d.valid = true;
        d.frame = frame;
        d.width = width, d.height = height, d.strideBytes = strideBytes;
        d.background = background;
        d.ops.assign(ops.begin(), ops.end());
        d.boxes = std::move(boxes);
    }
    if (dirty.empty()) {
        st.layers.sweep();
        return;
    }

    // A frame drawn once takes the capture workers.
    WorkerPool* pool = pool_.get();
    if (once && !changesOnly && captureThreads() != pool_->size()) {
        if (!st.capturePool) st.capturePool = std::make_unique<WorkerPool>(captureThreads());
        pool = st.capturePool.get();
    }

    const uint32_t bgPixel = blend::pixelOf(blend::premultiply(background));
    // A few bands per worker, handed out as workers free up, so that rows crowded with layers do
    // not leave the other workers idle.
    const int bandCount = std::clamp(bands > 0 ? bands : pool->size() * 4, 1, dirty.height());
    if (st.bands.size() < size_t(bandCount)) st.bands.resize(size_t(bandCount));

    // An image at the bottom without soft edges is drawn onto each background row while the row is
    // still in cache, instead of filling the frame and compositing over it in a second pass.
    const bool fuseFirst =
        !prepared.empty() && prepared[0].kind == PreparedLayer::Kind::Image && prepared[0].traps.empty();

    // Drawn once, the bottom layer is left out where an opaque layer above covers it fully (an
    // opaque image laid Over at full opacity replaces every byte under it).
    std::vector<const PreparedLayer*> occluders;
    if (fuseFirst && once && !changesOnly && !prepared[0].sampled) {
        std::unordered_map<uint64_t, bool> opaque;
        for (size_t i = 1; i < prepared.size(); ++i) {
            const PreparedLayer& p = prepared[i];
            const SourceImage& src = ops[p.op].source;
            if (p.kind != PreparedLayer::Kind::Image || p.blend != BlendMode::Over || p.alpha != 255 || !src.argb ||
                src.version == 0)
                continue;
            auto known = st.opaque.find(src.version);
            const bool isOpaque = known != st.opaque.end() ? known->second : allOpaque(src);
            opaque[src.version] = isOpaque;
            if (isOpaque) occluders.push_back(&p);
        }
        st.opaque = std::move(opaque);
    }

    auto drawBand = [&](int band) {
        const int y0 = dirty.y0 + int(int64_t(dirty.height()) * band / bandCount);
        const int y1 = dirty.y0 + int(int64_t(dirty.height()) * (band + 1) / bandCount);
        if (y1 <= y0) return;
        BandScratch& scratch = st.bands[size_t(band)];
        // The rows are drawn into the frame, or without one into a buffer of the band's own that is
        // handed on when done.
        if (!frame) scratch.rows.resize(size_t(width) * size_t(y1 - y0));
        const FrameRows rows =
            frame ? FrameRows{frame, strideBytes, firstRow} : FrameRows{scratch.rows.data(), width * 4, y0};
        const int bx0 = dirty.x0, bx1 = dirty.x1;
        const PixelBox bandBox{bx0, y0, bx1, y1};
        auto clear = [&](int cx0, int cy0, int cx1, int cy1) {
            if (cx1 > cx0 && cy1 > cy0)
                pixman_fill(rows.pixels, rows.strideBytes / 4, 32, cx0, cy0 - rows.first, cx1 - cx0, cy1 - cy0,
                            bgPixel);
        };
        size_t first = 0;
        if (fuseFirst) {
            const PreparedLayer& base = prepared[0];
            const PixelBox b = base.bounds.intersect(bandBox);
            if (b.empty()) {
                clear(bx0, y0, bx1, y1);
            } else {
                clear(bx0, y0, bx1, b.y0);
                clear(bx0, b.y1, bx1, y1);
                clear(bx0, b.y0, b.x0, b.y1);
                clear(b.x1, b.y0, bx1, b.y1);
                scratch.strip.resize(size_t(b.width()));
                const bool inPlace = base.transformed && !base.sampled && base.blend == BlendMode::Over;
                // Columns [x0, x1) of row y.
                auto drawBase = [&](int y, int x0, int x1) {
                    const int n = x1 - x0;
                    if (n <= 0) return;
                    uint32_t* out = rowOf(rows, y) + x0;
                    if (inPlace) {
                        // Sampled straight into the row (nothing keeps the samples), then laid on
                        // the background there.
                        if (base.source.scaleOnly())
                            base.columns.row(base.source, x0, y, n, out, scratch.blended);
                        else
                            sample::row(base.source, x0, y, n, out);
                        blend::overBackground(out, base.alpha, bgPixel, out, n);
                        return;
                    }
                    const uint32_t* in = base.transformed ? coloursOf(base, x0, y, n, scratch)
                                                          : base.sourceRow(y - base.offsetY) + (x0 - base.offsetX);
                    if (base.blend == BlendMode::Over) {
                        blend::overBackground(in, base.alpha, bgPixel, out, n);
                    } else {
                        std::fill_n(out, n, bgPixel);
                        blend::compositeSpan(base.blend, in, nullptr, base.alpha, out, n);
                    }
                };
                for (int y = b.y0; y < b.y1; ++y) {
                    // The columns an opaque layer above replaces whatever is under them are left.
                    int hx0 = b.x1, hx1 = b.x1;
                    for (const PreparedLayer* o : occluders) {
                        const auto [cx0, cx1] = coveredColumns(*o, y);
                        if (cx1 - cx0 > hx1 - hx0) hx0 = cx0, hx1 = cx1;
                    }
                    hx0 = std::clamp(hx0, b.x0, b.x1), hx1 = std::clamp(hx1, hx0, b.x1);
                    drawBase(y, b.x0, hx0);
                    drawBase(y, hx1, b.x1);
                }
            }
            first = 1;
        } else {
            clear(bx0, y0, bx1, y1);
        }
        // Each band has its own image over the whole frame and draws only its rows: every pixel is
        // sampled through the very same transform whatever the band count.
        Image dst(pixman_image_create_bits(PIXMAN_a8r8g8b8, width, frame ? rowCount : y1 - y0, rows.pixels,
                                           rows.strideBytes));
        for (size_t i = first; i < prepared.size(); ++i) {
            const PreparedLayer& p = prepared[i];
            const PixelBox r = p.bounds.intersect(bandBox);
            if (r.empty()) continue;
            if (p.ownKernels())
                drawImage(p, r, rows, scratch);
            else
                drawWithPixman(p, r, dst.get(), rows, scratch);
        }
        if (rowsDone) rowsDone(y0, y1 - y0, rowOf(rows, y0), rows.strideBytes);
    };
    pool->run(bandCount, drawBand);

    st.layers.sweep();
}

}  // namespace gz
