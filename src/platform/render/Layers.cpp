/*
 * Turns a list of draw ops into layers ready to be drawn and keeps costly copies between renders.
 * prepare clips each op to the frame, builds a polygon or an image layer from it, and last
 * rasterises the masks of all the layers together on the worker pool. The layers hold raw pointers
 * into the cache's maps and scratch buffers, so they must not be used after the next prepare or
 * forget. A render counter ties the calls together: prepare advances it, each use of a kept copy
 * stamps it on the entry, and sweep drops entries whose stamp is too old.
 */
#include "platform/render/Layers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/render/BlendKernels.h"
#include "platform/render/WorkerPool.h"

namespace gz {

using raster::PixelBox;

namespace {

// Beyond this a 16.16 matrix entry overflows; such a map shrinks the source to nothing anyway.
constexpr double kMaxFixed = 32767.0;
// Buffers of transformed layers that moved on, kept for the next ones to sample into.
constexpr size_t kSpareSamples = 8;
// 0.5 becomes 32768. The caller bounds the value first: 32767 still fits 32 bits after the
// multiplication, 32768 would not.
inline int32_t toFixed(double v) { return static_cast<int32_t>(std::llround(v * 65536.0)); }

// Rounds the two edges, not the size, so rectangles that share an edge also share a pixel
// boundary. With x 0.4 and width 1.2 the box runs from 0 to 2, though the width alone would round
// to 1.
PixelBox roundedBox(const Rect& r) {
    return {int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.x + r.width)),
            int(std::lround(r.y + r.height))};
}

// Must pass before roundedBox, whose conversion to int has no meaning for NaN or huge values.
// Adding the magnitudes of position and size bounds both edges at once.
bool usableRect(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
           std::fabs(r.x) + std::fabs(r.width) <= raster::kMaxCoordinate &&
           std::fabs(r.y) + std::fabs(r.height) <= raster::kMaxCoordinate;
}

bool nearInteger(double v) { return std::fabs(v - std::round(v)) < 1e-3; }

// The one colour of a small source, if all its pixels are that colour.
std::optional<uint32_t> uniformColour(const sample::Source& s) {
    // The scan runs on the calling thread for each candidate layer in each render, so it is
    // limited to small sources; 16 x 16 is still scanned.
    if (s.width * s.height > 256) return std::nullopt;
    const uint32_t first = *reinterpret_cast<const uint32_t*>(s.bits);
    for (int y = 0; y < s.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(s.bits + size_t(y) * s.strideBytes);
        for (int x = 0; x < s.width; ++x)
            if (row[x] != first) return std::nullopt;
    }
    return first;
}

// Whether a convex quad holds the box with a pixel to spare on every side, so that every pixel of
// the box is wholly covered.
bool covers(const double (&qx)[4], const double (&qy)[4], const PixelBox& box) {
    const double bx[4] = {box.x0 - 1.0, box.x1 + 1.0, box.x1 + 1.0, box.x0 - 1.0};
    const double by[4] = {box.y0 - 1.0, box.y0 - 1.0, box.y1 + 1.0, box.y1 + 1.0};
    // Each corner of the widened box must lie strictly on the same side of all four edges. The
    // first sign found sets the side, so both windings of the quad work, mirrored ones included. A
    // corner exactly on an edge, or an edge of no length, gives zero and counts as not covered.
    int side = 0;
    for (int i = 0; i < 4; ++i) {
        const double ex = qx[(i + 1) % 4] - qx[i], ey = qy[(i + 1) % 4] - qy[i];
        for (int k = 0; k < 4; ++k) {
            const double cross = ex * (by[k] - qy[i]) - ey * (bx[k] - qx[i]);
            const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
            if (s == 0 || (side != 0 && s != side)) return false;
            side = s;
        }
    }
    return true;
}

}  // namespace

void LayerCache::prepare(std::span<const DrawOp> ops, int width, int height, WorkerPool& pool,
                         std::vector<PreparedLayer>& out, bool keep) {
    keep_ = keep;
    scratch32_.clear();
    scratch8_.clear();
    ++renders_;
    pool_ = &pool;
    const PixelBox frameBox{0, 0, width, height};
    out.clear();
    for (size_t i = 0; i < ops.size(); ++i) {
        PreparedLayer p;
        // Ops that draw nothing are left out, so a layer's position in the output can differ from
        // its op's position; the index keeps the link.
        p.op = i;
        if (prepareOne(ops[i], frameBox, p)) out.push_back(std::move(p));
    }
    // Runs once the list is complete, because it gathers pointers to the list's elements and a
    // later push_back could move them.
    rasteriseMasks(out);
}

void LayerCache::sweep() {
    // Kept while drawn, and across one render without them (a capture at another size in between).
    auto drop = [this](auto& cache) {
        // An entry last used in render 5 survives the sweep of render 6 and is erased in that of
        // render 7.
        for (auto it = cache.begin(); it != cache.end();)
            it = renders_ - it->second.lastUsed < 2 ? std::next(it) : cache.erase(it);
    };
    drop(tinted_);
    drop(coverage_);
    for (auto it = sampled_.begin(); it != sampled_.end();) {
        if (renders_ - it->second.lastUsed < 2) {
            ++it;
            continue;
        }
        // Once the spare list is full, the buffer is freed together with its entry.
        if (spareSamples_.size() < kSpareSamples) spareSamples_.push_back(std::move(it->second.samples));
        it = sampled_.erase(it);
    }
}

// With spares of 100, 400 and 900 pixels, a request for 300 takes the one of 400. The contents are
// uninitialised or left from another layer, so whoever takes a buffer must have it filled before
// it is read.
LayerCache::Samples LayerCache::takeSamples(size_t count) {
    // The smallest spare that fits, so a large one stays for a large layer.
    auto best = spareSamples_.end();
    for (auto it = spareSamples_.begin(); it != spareSamples_.end(); ++it)
        if (it->capacity >= count && (best == spareSamples_.end() || it->capacity < best->capacity)) best = it;
    if (best == spareSamples_.end()) return {std::unique_ptr<uint32_t[]>(new uint32_t[count]), count};
    Samples s = std::move(*best);
    spareSamples_.erase(best);
    return s;
}

void LayerCache::forget() {
    tinted_.clear();
    sampled_.clear();
    coverage_.clear();
    spareSamples_.clear();
}

bool LayerCache::prepareOne(const DrawOp& op, const PixelBox& frameBox, PreparedLayer& p) {
    // Coverage says how the source is read, which the layer's kind records; the result is then
    // composited as Over.
    p.blend = op.blend == BlendMode::Coverage ? BlendMode::Over : op.blend;
    PixelBox limit = frameBox;
    // A clip without area means no clip at all, not an empty one.
    if (op.clip.width > 0 && op.clip.height > 0) {
        if (!usableRect(op.clip)) return false;
        limit = limit.intersect(roundedBox(op.clip));
    }
    if (limit.empty()) return false;
    return op.kind == DrawOp::Kind::Polygon ? preparePolygon(op, limit, p) : prepareImage(op, limit, p);
}

bool LayerCache::preparePolygon(const DrawOp& op, const PixelBox& limit, PreparedLayer& p) {
    if (op.polygon.size() < 3 || op.tint.a <= 0 || !raster::usable(op.polygon)) return false;
    p.kind = PreparedLayer::Kind::Polygon;
    p.colour = blend::premultiply(op.tint);
    // The limit plus a pixel of margin: enough for the rasteriser, small enough for 16.16.
    std::vector<Vec2> poly =
        raster::clip(op.polygon, float(limit.x0 - 1), float(limit.y0 - 1), float(limit.x1 + 1), float(limit.y1 + 1));
    if (poly.size() < 3) return false;
    float minX = poly[0].x, maxX = minX, minY = poly[0].y, maxY = minY;
    for (const Vec2& v : poly) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    // The clipped polygon can reach a pixel past the limit, so it is intersected again. Rounding
    // outward keeps partly covered pixels: 2.3 to 5.1 becomes 2 to 6.
    p.bounds =
        limit.intersect({int(std::floor(minX)), int(std::floor(minY)), int(std::ceil(maxX)), int(std::ceil(maxY))});
    p.traps = raster::trapezoids(poly);
    return !p.bounds.empty() && !p.traps.empty();
}

bool LayerCache::prepareImage(const DrawOp& op, const PixelBox& limit, PreparedLayer& p) {
    const SourceImage& src = op.source;
    if ((!src.argb && !src.a8) || src.width <= 0 || src.height <= 0) return false;
    const Color32 tint = Color32::from(op.tint);
    if (tint.a == 0) return false;
    PixelBox sub{0, 0, src.width, src.height};
    // A source rectangle without area selects the whole source. Cutting it to the source's edges
    // does not shift the picture, as the map to the frame is in full-source coordinates.
    if (op.sourceRect.width > 0 && op.sourceRect.height > 0) {
        if (!usableRect(op.sourceRect)) return false;
        sub = sub.intersect(roundedBox(op.sourceRect));
    }
    if (sub.empty()) return false;

    const bool coverage = op.blend == BlendMode::Coverage || src.a8;
    p.kind = coverage ? PreparedLayer::Kind::Coverage : PreparedLayer::Kind::Image;
    // Coverage carries the whole tint as one fill colour. An image carries only the opacity, since
    // the tint's red, green and blue are multiplied into a copy of its pixels below.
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
            // The cache key leaves the version out, so a new version of the same pixels updates
            // its entry in place. Version 0 is not cached: its copy goes to scratch and is made
            // again each render.
            if (src.version != 0) {
                CacheEntry& e = tinted_[{src.argb, sub.x0, sub.y0, s.width, s.height, tintKey}];
                if (e.pixels.empty()) {
                    e.pixels.resize(size_t(s.width) * s.height);
                } else if (e.version == src.version) {
                    redo = {};
                } else if (src.picture) {
                    // Only what changed since the copy's version is redone, so this must read
                    // e.version before it is overwritten below. The area is shifted into the
                    // sub-rectangle: a change from x 120 to 140 with sub.x0 at 100 becomes 20 to
                    // 40. Without a picture to ask, everything is redone.
                    const PixelRect changed = src.picture->changedSince(e.version).fromTop(src.picture->height());
                    redo = PixelBox{changed.x - sub.x0, changed.y - sub.y0, changed.xMax() - sub.x0,
                                    changed.yMax() - sub.y0}
                               .intersect(redo);
                }
                e.version = src.version;
                e.lastUsed = renders_;
                copy = &e.pixels;
            } else {
                // Later growth of scratch32_ moves the inner vectors but not their heap storage,
                // so source pointers taken from earlier ones stay valid.
                copy = &scratch32_.emplace_back(size_t(s.width) * s.height);
            }
            // A large picture is tinted by all the workers, a slice of rows each.
            const int slices = redo.width() * redo.height() > 65536 ? pool_->size() * 2 : 1;
            pool_->run(redo.empty() ? 0 : slices, [&](int k) {
                // Neighbouring slices compute their common boundary with the same expression, so
                // no row is skipped or written twice: 10 rows in 4 slices split at 2, 5 and 7.
                const int y0 = redo.y0 + redo.height() * k / slices, y1 = redo.y0 + redo.height() * (k + 1) / slices;
                blend::tintRows(base + size_t(y0) * src.strideBytes + size_t(redo.x0) * 4, redo.width(), y1 - y0,
                                src.strideBytes, tint, copy->data() + size_t(y0) * s.width + redo.x0, s.width);
            });
            s.bits = reinterpret_cast<const uint8_t*>(copy->data());
            s.strideBytes = s.width * 4;
        }
    } else {
        p.format = PIXMAN_a8;
        const uint8_t* base = src.a8 + static_cast<size_t>(sub.y0) * src.strideBytes + sub.x0;
        s.bits = base;
        s.strideBytes = src.strideBytes;
        // Pixman takes rows as 32-bit words, so both the start and the stride must be multiples of
        // 4. A sub-rectangle starting at x 1 is enough to break this; a copy 5 pixels wide gets a
        // stride of 8.
        if (src.strideBytes % 4 != 0 || reinterpret_cast<uintptr_t>(base) % 4 != 0) {
            auto& copy = scratch8_.emplace_back();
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
    // Taking off sub.x0 and sub.y0 makes the map end in the cut-out's own coordinates. With a
    // scale of 2, tx 10 and sub.x0 0, ia is 0.5 and itx is -5, so frame x 10 reads source x 0.
    const double itx = -(ia * tx + ic * ty) - sub.x0, ity = -(ib * tx + id * ty) - sub.y0;

    Vec2 corners[4];
    const double cx[4] = {double(sub.x0), double(sub.x1), double(sub.x1), double(sub.x0)};
    const double cy[4] = {double(sub.y0), double(sub.y0), double(sub.y1), double(sub.y1)};
    // Only upright or quarter-turned quads, mirrored or not, have edges along the pixel grid. If
    // their corners also fall on whole pixels, no pixel is partly covered and no mask is needed.
    bool wholePixels = (b == 0 && c == 0) || (a == 0 && d == 0);
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (int i = 0; i < 4; ++i) {
        double fx = a * cx[i] + c * cy[i] + tx, fy = b * cx[i] + d * cy[i] + ty;
        // Written as a negated comparison so that NaN is rejected too. The limit also makes the
        // later conversions to int valid.
        if (!(std::fabs(fx) <= raster::kMaxCoordinate && std::fabs(fy) <= raster::kMaxCoordinate)) return false;
        corners[i] = {float(fx), float(fy)};
        wholePixels = wholePixels && nearInteger(fx) && nearInteger(fy);
        minX = std::min(minX, fx), maxX = std::max(maxX, fx), minY = std::min(minY, fy), maxY = std::max(maxY, fy);
    }
    if (!(maxX > minX && maxY > minY)) return false;
    // Keeps each matrix entry within the range of toFixed.
    for (double v : {ia, ib, ic, id, itx, ity})
        if (!(std::fabs(v) < kMaxFixed)) return false;
    double qx[4], qy[4];
    for (int i = 0; i < 4; ++i) qx[i] = a * cx[i] + c * cy[i] + tx, qy[i] = b * cx[i] + d * cy[i] + ty;
    if (wholePixels) {
        p.bounds = limit.intersect(
            {int(std::lround(minX)), int(std::lround(minY)), int(std::lround(maxX)), int(std::lround(maxY))});
    } else if (covers(qx, qy, limit)) {
        p.bounds = limit;  // a backdrop larger than the view: no edge to soften
    } else {
        p.bounds =
            limit.intersect({int(std::floor(minX)), int(std::floor(minY)), int(std::ceil(maxX)), int(std::ceil(maxY))});
        // The margin puts the cut edges outside the limit, so that clipping does not soften pixels
        // at its border.
        p.outline = raster::clip({corners, corners + 4}, float(limit.x0 - 1), float(limit.y0 - 1), float(limit.x1 + 1),
                                 float(limit.y1 + 1));
        p.traps = raster::trapezoids(p.outline);
        if (p.traps.empty()) return false;
    }
    if (p.bounds.empty()) return false;
    // A one-colour image (a veil: a few pixels stretched over the view) without soft edges is a fill:
    // every bilinear or nearest sample of it is that colour.
    if (p.kind == PreparedLayer::Kind::Image && p.blend == BlendMode::Over && p.traps.empty()) {
        if (const auto colour = uniformColour(s)) {
            p.kind = PreparedLayer::Kind::Polygon;
            // Unpacks the pixel's alpha from the top byte, then red, green and blue. The fill
            // colour must already include the opacity, and as the pixel is premultiplied all four
            // channels scale alike: with alpha 128, opaque white becomes 128 in each. Without
            // traps the layer fills its whole bounds.
            p.colour = Color32(uint8_t(*colour >> 16), uint8_t(*colour >> 8), uint8_t(*colour), uint8_t(*colour >> 24));
            p.colour = {uint8_t(blend::mulDiv255(p.colour.r, p.alpha)), uint8_t(blend::mulDiv255(p.colour.g, p.alpha)),
                        uint8_t(blend::mulDiv255(p.colour.b, p.alpha)), uint8_t(blend::mulDiv255(p.colour.a, p.alpha))};
            return true;
        }
    }

    // Rows of the matrix give source x and y, so ic, not ib, sits beside ia: x = ia * fx + ic * fy
    // + itx.
    s.m[0][0] = toFixed(ia), s.m[0][1] = toFixed(ic), s.m[0][2] = toFixed(itx);
    s.m[1][0] = toFixed(ib), s.m[1][1] = toFixed(id), s.m[1][2] = toFixed(ity);
    // Judged on the 16.16 matrix that does the sampling: a scale that float rounding left a hair
    // off 1 still samples every pixel at its centre, so the source can be read in place.
    const bool unitTranslation = s.m[0][0] == 65536 && s.m[1][1] == 65536 && s.m[0][1] == 0 && s.m[1][0] == 0 &&
                                 nearInteger(itx) && nearInteger(ity);
    if (unitTranslation && wholePixels) {
        // The offset is where the source's origin lies in the frame: itx -5 gives 5, and frame
        // column 5 reads source column 0.
        p.offsetX = -int(std::lround(itx));
        p.offsetY = -int(std::lround(ity));
    } else {
        p.transformed = true;
        const bool keptCoverage = p.kind == PreparedLayer::Kind::Coverage && !p.traps.empty();
        // Version 0 gives no way to tell whether the pixels have changed, so nothing is kept for
        // such a source.
        if ((p.ownKernels() || keptCoverage) && src.version != 0 && keep_) {
            // Coverage does not depend on the tint: its fill comes after.
            SampledKey key{int64_t(reinterpret_cast<uintptr_t>(src.argb ? static_cast<const void*>(src.argb) : src.a8)),
                           int64_t(src.version),
                           keptCoverage ? -1 : int64_t(uint32_t(tint.r) << 16 | uint32_t(tint.g) << 8 | tint.b),
                           sub.x0,
                           sub.y0,
                           sub.x1,
                           sub.y1,
                           s.m[0][0],
                           s.m[0][1],
                           s.m[0][2],
                           s.m[1][0],
                           s.m[1][1],
                           s.m[1][2],
                           s.nearest,
                           s.repeat,
                           p.bounds.x0,
                           p.bounds.y0,
                           p.bounds.x1,
                           p.bounds.y1};
            // The initialiser above fills slots 0 to 18 and the corners take 19 to 26. They are
            // stored as bit patterns, so the slightest move makes a new key.
            for (int i = 0; i < 4; ++i) {
                key[size_t(19 + 2 * i)] = std::bit_cast<int32_t>(corners[i].x);
                key[size_t(20 + 2 * i)] = std::bit_cast<int32_t>(corners[i].y);
            }
            if (keptCoverage) {
                // Map nodes do not move when later ops insert, so the pointer to the mask stays
                // valid through this prepare.
                auto [it, firstSight] = coverage_.try_emplace(key);
                it->second.lastUsed = renders_;
                p.keptMask = &it->second.mask;
                p.maskKept = !firstSight;
                return true;
            }
            auto [it, firstSight] = sampled_.try_emplace(key);
            SampledEntry& e = it->second;
            e.lastUsed = renders_;
            p.sampleNow = firstSight;
            // Only a new key takes a buffer; a known one still has the samples of an earlier draw,
            // and sampleNow is false.
            if (firstSight) e.samples = takeSamples(size_t(p.bounds.width()) * p.bounds.height());
            p.sampled = e.samples.pixels.get();
            if (!p.traps.empty()) {
                p.keptMask = &e.mask;
                p.maskKept = !firstSight;
            }
        }
        // With a pure scale every row samples the same columns, so they are worked out once. Must
        // follow the lookup above, which decides whether any sampling is needed.
        if (p.ownKernels() && s.scaleOnly() && p.sampleNow) p.columns.prepare(s, p.bounds.x0, p.bounds.x1);
    }
    return true;
}

void LayerCache::rasteriseMasks(std::vector<PreparedLayer>& layers) {
    std::vector<PreparedLayer*> masked;
    for (PreparedLayer& p : layers)
        if (!p.traps.empty()) masked.push_back(&p);
    // Grows but never shrinks, so the buffers keep their capacity for later renders.
    if (masks_.size() < masked.size()) masks_.resize(masked.size());
    for (size_t i = 0; i < masked.size(); ++i) {
        PreparedLayer& p = *masked[i];
        p.maskStride = (p.bounds.width() + 3) & ~3;
        std::vector<uint8_t>& mask = p.keptMask ? *p.keptMask : masks_[i];
        // A kept mask must not be cleared, as it is not rasterised again. If two layers share a
        // key, the earlier one sizes the mask here before the later one takes its pointer.
        if (!p.maskKept) mask.assign(size_t(p.maskStride) * p.bounds.height(), 0);
        p.mask = mask.data();
    }
    // All buffers were sized above on the calling thread, so the workers allocate no masks and
    // each job writes only its own layer's.
    pool_->run(int(masked.size()), [&](int i) {
        const PreparedLayer& p = *masked[size_t(i)];
        if (!p.maskKept) raster::rasterise(p.traps, p.bounds, p.mask, p.maskStride);
    });
}

}  // namespace gz
