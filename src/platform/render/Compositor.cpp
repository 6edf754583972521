#include "platform/render/Compositor.h"

#include <pixman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/render/BlendKernels.h"
#include "platform/render/Rasteriser.h"
#include "platform/render/Sampler.h"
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

inline uint32_t* rowOf(uint32_t* frame, int strideBytes, int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(frame) + size_t(y) * strideBytes);
}

// Beyond this a 16.16 matrix entry overflows; such a map shrinks the source to nothing anyway.
constexpr double kMaxFixed = 32767.0;
inline int32_t toFixed(double v) { return static_cast<int32_t>(std::llround(v * 65536.0)); }

PixelBox roundedBox(const Rect& r) {
    return {int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.x + r.width)),
            int(std::lround(r.y + r.height))};
}

bool usableRect(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
           std::fabs(r.x) + std::fabs(r.width) <= raster::kMaxCoordinate &&
           std::fabs(r.y) + std::fabs(r.height) <= raster::kMaxCoordinate;
}

bool nearInteger(double v) { return std::fabs(v - std::round(v)) < 1e-3; }

// One op, resolved on the calling thread so that bands only sample, blend and composite.
struct Prepared {
    enum class Kind { Image, Coverage, Polygon } kind = Kind::Image;
    BlendMode blend = BlendMode::Over;
    PixelBox bounds;                        // frame pixels the op may touch
    std::vector<raster::Trapezoid> traps;   // coverage of the quad or polygon; empty for whole-pixel quads
    std::vector<Vec2> outline;              // what the traps cover, to find each row's columns
    uint8_t* mask = nullptr;                // traps rasterised over `bounds`, rows `maskStride` apart
    int maskStride = 0;

    // Source (sub-rectangle already cut out).
    sample::Source source;
    pixman_format_code_t format = PIXMAN_a8r8g8b8;
    bool transformed = false;
    int offsetX = 0, offsetY = 0;  // untransformed: source = frame - offset
    sample::ScaledColumns columns;  // transformed by a scale only: the taps of every column
    // Transformed: the sampled colours over `bounds` kept from frame to frame (none: sampled into
    // scratch), and whether this frame fills them in.
    uint32_t* sampled = nullptr;
    bool sampleNow = true;

    Color32 colour;       // premultiplied fill of coverage and polygons
    uint8_t alpha = 255;  // opacity of images

    const uint32_t* sourceRow(int y) const {
        return reinterpret_cast<const uint32_t*>(source.bits + size_t(y) * source.strideBytes);
    }
    const uint8_t* maskAt(int x, int y) const {
        return mask ? mask + size_t(y - bounds.y0) * maskStride + (x - bounds.x0) : nullptr;
    }
    bool ownKernels() const { return kind == Kind::Image && (transformed || blend != BlendMode::Over); }
};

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
// the filter and wrap, the quad and the box. A layer seen twice in the same place keeps its samples
// until it moves; one that moves every frame never pays for keeping them.
using SampledKey = std::array<int64_t, 27>;
struct SampledEntry {
    std::unique_ptr<uint32_t[]> pixels;  // over the box; only the columns each row covers are written
    uint64_t lastUsed = 0;
};

struct BandScratch {
    std::vector<uint32_t> strip;
    std::vector<int16_t> blended;
};

// Rows of source samples drawn at a time: enough to amortise a pixman call, few enough to stay in cache.
constexpr int kStripRows = 16;

// Composites (src IN mask) onto the frame inside `r` with a blend mode. Over runs in pixman; the
// separable modes let pixman sample into a strip of rows first, then blend exactly.
void draw(BlendMode mode, pixman_image_t* src, pixman_image_t* mask, pixman_image_t* dst, uint32_t* frame,
          int strideBytes, std::vector<uint32_t>& strip, int sx, int sy, int mx, int my, const PixelBox& r) {
    const int w = r.width(), h = r.height();
    if (mode == BlendMode::Over || mode == BlendMode::Coverage) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, sx, sy, mx, my, r.x0, r.y0, w, h);
        return;
    }
    strip.resize(size_t(w) * kStripRows);
    Image rows(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, kStripRows, strip.data(), w * 4));
    for (int y = r.y0; y < r.y1; y += kStripRows) {
        const int n = std::min(kStripRows, r.y1 - y);
        pixman_image_composite32(PIXMAN_OP_SRC, src, mask, rows.get(), sx, sy + (y - r.y0), mx, my + (y - r.y0), 0, 0, w,
                                 n);
        for (int k = 0; k < n; ++k)
            blend::compositeSpan(mode, strip.data() + size_t(k) * w, nullptr, 255, rowOf(frame, strideBytes, y + k) + r.x0,
                                 w);
    }
}

// Images through the exact kernels: transformed ones are sampled row by row across only the
// columns their quad may cover, untransformed ones are read in place.
void drawImage(const Prepared& p, const PixelBox& r, uint32_t* frame, int strideBytes, BandScratch& scratch) {
    if (!p.transformed) {
        for (int y = r.y0; y < r.y1; ++y) {
            const uint32_t* in = p.sourceRow(y - p.offsetY) + (r.x0 - p.offsetX);
            blend::compositeSpan(p.blend, in, p.maskAt(r.x0, y), p.alpha, rowOf(frame, strideBytes, y) + r.x0,
                                 r.width());
        }
        return;
    }
    scratch.strip.resize(size_t(r.width()));
    const bool scaled = p.source.scaleOnly();
    for (int y = r.y0; y < r.y1; ++y) {
        const auto [x0, x1] = p.outline.empty() ? std::pair{r.x0, r.x1} : raster::rowSpan(p.outline, y, r.x0, r.x1);
        if (x1 <= x0) continue;
        uint32_t* colours = p.sampled ? p.sampled + size_t(y - p.bounds.y0) * p.bounds.width() + (x0 - p.bounds.x0)
                                      : scratch.strip.data();
        if (p.sampleNow) {
            if (scaled)
                p.columns.row(p.source, x0, y, x1 - x0, colours, scratch.blended);
            else
                sample::row(p.source, x0, y, x1 - x0, colours);
        }
        blend::compositeSpan(p.blend, colours, p.maskAt(x0, y), p.alpha, rowOf(frame, strideBytes, y) + x0, x1 - x0);
    }
}

// Everything else through pixman: untransformed Over images, coverage (text) and polygons.
void drawWithPixman(const Prepared& p, const PixelBox& r, pixman_image_t* dst, uint32_t* frame, int strideBytes,
                    BandScratch& scratch) {
    Image mask;
    if (p.mask)
        mask.reset(pixman_image_create_bits(PIXMAN_a8, r.width(), r.height(),
                                            reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(p.maskAt(r.x0, r.y0))),
                                            p.maskStride));
    if (p.kind == Prepared::Kind::Polygon) {
        Image fill = solid(p.colour);
        draw(p.blend, fill.get(), mask.get(), dst, frame, strideBytes, scratch.strip, 0, 0, 0, 0, r);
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
    if (p.kind == Prepared::Kind::Coverage) {
        Image fill = solid(p.colour);
        if (mask) {
            // Quad edge coverage times the source's coverage (in this band's rows of the op's
            // mask), then the tint through both.
            pixman_image_composite32(PIXMAN_OP_IN, src.get(), nullptr, mask.get(), sx, sy, 0, 0, 0, 0, r.width(),
                                     r.height());
            draw(p.blend, fill.get(), mask.get(), dst, frame, strideBytes, scratch.strip, 0, 0, 0, 0, r);
        } else {
            draw(p.blend, fill.get(), src.get(), dst, frame, strideBytes, scratch.strip, 0, 0, sx, sy, r);
        }
        return;
    }
    // Untransformed Over: pixman's own operator is exact.
    Image opacity;
    if (p.alpha != 255) opacity = solid({0, 0, 0, p.alpha});
    draw(p.blend, src.get(), opacity.get(), dst, frame, strideBytes, scratch.strip, sx, sy, 0, 0, r);
}

}  // namespace

struct Compositor::State {
    std::map<CacheKey, CacheEntry> tinted;
    std::map<SampledKey, SampledEntry> sampled;
    uint64_t renders = 0;
    std::vector<BandScratch> bands;
    std::vector<std::vector<uint32_t>> scratch32;
    std::vector<std::vector<uint8_t>> scratch8;
    std::vector<std::vector<uint8_t>> masks;  // one per op with a coverage mask, reused frame to frame
    std::vector<Prepared> prepared;

    // Resolves one op into `out`; false when it draws nothing.
    bool prepare(const DrawOp& op, const PixelBox& frameBox, Prepared& out);
    bool preparePolygon(const DrawOp& op, const PixelBox& limit, Prepared& p);
    bool prepareImage(const DrawOp& op, const PixelBox& limit, Prepared& p);
    void rasteriseMasks(WorkerPool& pool);
};

bool Compositor::State::prepare(const DrawOp& op, const PixelBox& frameBox, Prepared& p) {
    p.blend = op.blend == BlendMode::Coverage ? BlendMode::Over : op.blend;
    PixelBox limit = frameBox;
    if (op.clip.width > 0 && op.clip.height > 0) {
        if (!usableRect(op.clip)) return false;
        limit = limit.intersect(roundedBox(op.clip));
    }
    if (limit.empty()) return false;
    return op.kind == DrawOp::Kind::Polygon ? preparePolygon(op, limit, p) : prepareImage(op, limit, p);
}

bool Compositor::State::preparePolygon(const DrawOp& op, const PixelBox& limit, Prepared& p) {
    if (op.polygon.size() < 3 || op.tint.a <= 0 || !raster::usable(op.polygon)) return false;
    p.kind = Prepared::Kind::Polygon;
    p.colour = blend::premultiply(op.tint);
    // The limit plus a pixel of margin: enough for the rasteriser, small enough for 16.16.
    std::vector<Vec2> poly = raster::clip(op.polygon, float(limit.x0 - 1), float(limit.y0 - 1), float(limit.x1 + 1),
                                          float(limit.y1 + 1));
    if (poly.size() < 3) return false;
    float minX = poly[0].x, maxX = minX, minY = poly[0].y, maxY = minY;
    for (const Vec2& v : poly) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    p.bounds =
        limit.intersect({int(std::floor(minX)), int(std::floor(minY)), int(std::ceil(maxX)), int(std::ceil(maxY))});
    p.traps = raster::trapezoids(poly);
    return !p.bounds.empty() && !p.traps.empty();
}

bool Compositor::State::prepareImage(const DrawOp& op, const PixelBox& limit, Prepared& p) {
    const SourceImage& src = op.source;
    if ((!src.argb && !src.a8) || src.width <= 0 || src.height <= 0) return false;
    const Color32 tint = Color32::from(op.tint);
    if (tint.a == 0) return false;
    PixelBox sub{0, 0, src.width, src.height};
    if (op.sourceRect.width > 0 && op.sourceRect.height > 0) {
        if (!usableRect(op.sourceRect)) return false;
        sub = sub.intersect(roundedBox(op.sourceRect));
    }
    if (sub.empty()) return false;

    const bool coverage = op.blend == BlendMode::Coverage || src.a8;
    p.kind = coverage ? Prepared::Kind::Coverage : Prepared::Kind::Image;
    if (coverage)
        p.colour = blend::premultiply(op.tint);
    else
        p.alpha = tint.a;

    // Source pixels of the sub-rectangle, tinted or realigned where needed.
    sample::Source& s = p.source;
    s.width = sub.width();
    s.height = sub.height();
    if (src.argb) {
        p.format = PIXMAN_a8r8g8b8;
        const uint8_t* base =
            reinterpret_cast<const uint8_t*>(src.argb) + static_cast<size_t>(sub.y0) * src.strideBytes + sub.x0 * 4;
        s.bits = base;
        s.strideBytes = src.strideBytes;
        if (!coverage && (tint.r != 255 || tint.g != 255 || tint.b != 255)) {
            uint32_t tintKey = uint32_t(tint.r) << 16 | uint32_t(tint.g) << 8 | tint.b;
            std::vector<uint32_t>* copy;
            PixelBox redo = {0, 0, s.width, s.height};  // of the sub-rectangle
            if (src.version != 0) {
                CacheEntry& e = tinted[{src.argb, sub.x0, sub.y0, s.width, s.height, tintKey}];
                if (e.pixels.empty()) {
                    e.pixels.resize(size_t(s.width) * s.height);
                } else if (e.version == src.version) {
                    redo = {};
                } else if (src.picture) {
                    const PixelRect changed = src.picture->changedSince(e.version).fromTop(src.picture->height());
                    redo = PixelBox{changed.x - sub.x0, changed.y - sub.y0, changed.xMax() - sub.x0,
                                    changed.yMax() - sub.y0}
                               .intersect(redo);
                }
                e.version = src.version;
                e.lastUsed = renders;
                copy = &e.pixels;
            } else {
                copy = &scratch32.emplace_back(size_t(s.width) * s.height);
            }
            if (!redo.empty())
                blend::tintRows(base + size_t(redo.y0) * src.strideBytes + size_t(redo.x0) * 4, redo.width(),
                                redo.height(), src.strideBytes, tint,
                                copy->data() + size_t(redo.y0) * s.width + redo.x0, s.width);
            s.bits = reinterpret_cast<const uint8_t*>(copy->data());
            s.strideBytes = s.width * 4;
        }
    } else {
        p.format = PIXMAN_a8;
        const uint8_t* base = src.a8 + static_cast<size_t>(sub.y0) * src.strideBytes + sub.x0;
        s.bits = base;
        s.strideBytes = src.strideBytes;
        if (src.strideBytes % 4 != 0 || reinterpret_cast<uintptr_t>(base) % 4 != 0) {
            auto& copy = scratch8.emplace_back();
            s.strideBytes = (s.width + 3) & ~3;
            copy.assign(static_cast<size_t>(s.strideBytes) * s.height, 0);
            for (int y = 0; y < s.height; ++y)
                std::memcpy(copy.data() + static_cast<size_t>(y) * s.strideBytes,
                            base + static_cast<size_t>(y) * src.strideBytes, s.width);
            s.bits = copy.data();
        }
    }
    s.nearest = op.filter == FilterMode::Point;
    s.repeat = op.wrap == WrapMode::Repeat;

    // Frame -> sub-rectangle map, in double precision.
    const Affine2& m = op.sourceToFrame;
    const double a = m.a, b = m.b, c = m.c, d = m.d, tx = m.tx, ty = m.ty;
    const double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det) || !std::isfinite(tx) || !std::isfinite(ty)) return false;
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    const double itx = -(ia * tx + ic * ty) - sub.x0, ity = -(ib * tx + id * ty) - sub.y0;

    Vec2 corners[4];
    const double cx[4] = {double(sub.x0), double(sub.x1), double(sub.x1), double(sub.x0)};
    const double cy[4] = {double(sub.y0), double(sub.y0), double(sub.y1), double(sub.y1)};
    bool wholePixels = (b == 0 && c == 0) || (a == 0 && d == 0);
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (int i = 0; i < 4; ++i) {
        double fx = a * cx[i] + c * cy[i] + tx, fy = b * cx[i] + d * cy[i] + ty;
        if (!(std::fabs(fx) <= raster::kMaxCoordinate && std::fabs(fy) <= raster::kMaxCoordinate)) return false;
        corners[i] = {float(fx), float(fy)};
        wholePixels = wholePixels && nearInteger(fx) && nearInteger(fy);
        minX = std::min(minX, fx), maxX = std::max(maxX, fx), minY = std::min(minY, fy), maxY = std::max(maxY, fy);
    }
    if (!(maxX > minX && maxY > minY)) return false;
    for (double v : {ia, ib, ic, id, itx, ity})
        if (!(std::fabs(v) < kMaxFixed)) return false;
    if (wholePixels) {
        p.bounds = limit.intersect(
            {int(std::lround(minX)), int(std::lround(minY)), int(std::lround(maxX)), int(std::lround(maxY))});
    } else {
        p.bounds = limit.intersect(
            {int(std::floor(minX)), int(std::floor(minY)), int(std::ceil(maxX)), int(std::ceil(maxY))});
        p.outline = raster::clip({corners, corners + 4}, float(limit.x0 - 1), float(limit.y0 - 1), float(limit.x1 + 1),
                                 float(limit.y1 + 1));
        p.traps = raster::trapezoids(p.outline);
        if (p.traps.empty()) return false;
    }
    if (p.bounds.empty()) return false;

    s.m[0][0] = toFixed(ia), s.m[0][1] = toFixed(ic), s.m[0][2] = toFixed(itx);
    s.m[1][0] = toFixed(ib), s.m[1][1] = toFixed(id), s.m[1][2] = toFixed(ity);
    // Judged on the 16.16 matrix that does the sampling: a scale that float rounding left a hair
    // off 1 still samples every pixel at its centre, so the source can be read in place.
    const bool unitTranslation = s.m[0][0] == 65536 && s.m[1][1] == 65536 && s.m[0][1] == 0 && s.m[1][0] == 0 &&
                                 nearInteger(itx) && nearInteger(ity);
    if (unitTranslation && wholePixels) {
        p.offsetX = -int(std::lround(itx));
        p.offsetY = -int(std::lround(ity));
    } else {
        p.transformed = true;
        if (p.ownKernels() && src.version != 0) {
            SampledKey key{int64_t(reinterpret_cast<uintptr_t>(src.argb ? static_cast<const void*>(src.argb) : src.a8)),
                           int64_t(src.version),
                           int64_t(uint32_t(tint.r) << 16 | uint32_t(tint.g) << 8 | tint.b),
                           sub.x0, sub.y0, sub.x1, sub.y1,
                           s.m[0][0], s.m[0][1], s.m[0][2], s.m[1][0], s.m[1][1], s.m[1][2],
                           s.nearest, s.repeat,
                           p.bounds.x0, p.bounds.y0, p.bounds.x1, p.bounds.y1};
            for (int i = 0; i < 4; ++i) {
                key[size_t(19 + 2 * i)] = std::bit_cast<int32_t>(corners[i].x);
                key[size_t(20 + 2 * i)] = std::bit_cast<int32_t>(corners[i].y);
            }
            auto [it, firstSight] = sampled.try_emplace(key);
            SampledEntry& e = it->second;
            e.lastUsed = renders;
            p.sampleNow = firstSight || !e.pixels;
            if (!firstSight && !e.pixels) e.pixels.reset(new uint32_t[size_t(p.bounds.width()) * p.bounds.height()]);
            p.sampled = e.pixels.get();
        }
        if (p.ownKernels() && s.scaleOnly() && p.sampleNow) p.columns.prepare(s, p.bounds.x0, p.bounds.x1);
    }
    return true;
}

void Compositor::State::rasteriseMasks(WorkerPool& pool) {
    std::vector<Prepared*> masked;
    for (Prepared& p : prepared)
        if (!p.traps.empty()) masked.push_back(&p);
    if (masks.size() < masked.size()) masks.resize(masked.size());
    for (size_t i = 0; i < masked.size(); ++i) {
        Prepared& p = *masked[i];
        p.maskStride = (p.bounds.width() + 3) & ~3;
        masks[i].assign(size_t(p.maskStride) * p.bounds.height(), 0);
        p.mask = masks[i].data();
    }
    pool.run(int(masked.size()), [&](int i) {
        const Prepared& p = *masked[size_t(i)];
        raster::rasterise(p.traps, p.bounds, p.mask, p.maskStride);
    });
}

Compositor::Compositor(int threads) : pool_(std::make_unique<WorkerPool>(threads)), state_(std::make_unique<State>()) {}
Compositor::~Compositor() = default;
int Compositor::threads() const { return pool_->size(); }

void Compositor::forget() {
    state_->tinted.clear();
    state_->sampled.clear();
}

void Compositor::render(uint32_t* frame, int width, int height, int strideBytes, const Color& background,
                        std::span<const DrawOp> ops, int bands) {
    if (!frame || width <= 0 || height <= 0) return;
    State& st = *state_;
    st.scratch32.clear();
    st.scratch8.clear();
    ++st.renders;

    const PixelBox frameBox{0, 0, width, height};
    std::vector<Prepared>& prepared = st.prepared;
    prepared.clear();
    for (const DrawOp& op : ops) {
        Prepared p;
        if (st.prepare(op, frameBox, p)) prepared.push_back(std::move(p));
    }
    st.rasteriseMasks(*pool_);

    const uint32_t bgPixel = blend::pixelOf(blend::premultiply(background));
    // A few bands per worker, handed out as workers free up, so that rows crowded with layers do
    // not leave the other workers idle.
    const int bandCount = std::clamp(bands > 0 ? bands : pool_->size() * 4, 1, height);
    if (st.bands.size() < size_t(bandCount)) st.bands.resize(size_t(bandCount));

    // An untransformed image at the bottom is drawn onto each background row while the row is still
    // in cache, instead of filling the frame and compositing over it in a second pass.
    const bool fuseFirst = !prepared.empty() && prepared[0].kind == Prepared::Kind::Image && !prepared[0].transformed &&
                           prepared[0].traps.empty();

    auto drawBand = [&](int band) {
        const int y0 = int(int64_t(height) * band / bandCount), y1 = int(int64_t(height) * (band + 1) / bandCount);
        if (y1 <= y0) return;
        BandScratch& scratch = st.bands[size_t(band)];
        const PixelBox bandBox{0, y0, width, y1};
        auto clear = [&](int cx0, int cy0, int cx1, int cy1) {
            if (cx1 > cx0 && cy1 > cy0) pixman_fill(frame, strideBytes / 4, 32, cx0, cy0, cx1 - cx0, cy1 - cy0, bgPixel);
        };
        size_t first = 0;
        if (fuseFirst) {
            const Prepared& base = prepared[0];
            const PixelBox b = base.bounds.intersect(bandBox);
            if (b.empty()) {
                clear(0, y0, width, y1);
            } else {
                clear(0, y0, width, b.y0);
                clear(0, b.y1, width, y1);
                clear(0, b.y0, b.x0, b.y1);
                clear(b.x1, b.y0, width, b.y1);
                for (int y = b.y0; y < b.y1; ++y) {
                    const uint32_t* in = base.sourceRow(y - base.offsetY) + (b.x0 - base.offsetX);
                    uint32_t* out = rowOf(frame, strideBytes, y) + b.x0;
                    if (base.blend == BlendMode::Over) {
                        blend::overBackground(in, base.alpha, bgPixel, out, b.width());
                    } else {
                        std::fill_n(out, b.width(), bgPixel);
                        blend::compositeSpan(base.blend, in, nullptr, base.alpha, out, b.width());
                    }
                }
            }
            first = 1;
        } else {
            clear(0, y0, width, y1);
        }
        // Each band has its own image over the whole frame and draws only its rows: every pixel is
        // sampled through the very same transform whatever the band count.
        Image dst(pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, frame, strideBytes));
        for (size_t i = first; i < prepared.size(); ++i) {
            const Prepared& p = prepared[i];
            const PixelBox r = p.bounds.intersect(bandBox);
            if (r.empty()) continue;
            if (p.ownKernels())
                drawImage(p, r, frame, strideBytes, scratch);
            else
                drawWithPixman(p, r, dst.get(), frame, strideBytes, scratch);
        }
    };
    pool_->run(bandCount, drawBand);

    // Kept while drawn, and across one render without them (a capture at another size in between).
    auto sweep = [&st](auto& cache) {
        for (auto it = cache.begin(); it != cache.end();)
            it = st.renders - it->second.lastUsed < 2 ? std::next(it) : cache.erase(it);
    };
    sweep(st.tinted);
    sweep(st.sampled);
}

}  // namespace gz
