#include "platform/render/Compositor.h"

#include <emmintrin.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

namespace gz {

SourceImage SourceImage::of(const Picture& picture) {
    SourceImage s;
    if (picture.premultiplied().empty()) return s;
    s.argb = picture.premultiplied().data();
    s.width = picture.width();
    s.height = picture.height();
    s.strideBytes = picture.width() * 4;
    s.version = picture.version();
    return s;
}

// ---------------------------------------------------------------------------------------------
// Worker pool: the calling thread takes bands too, so `threads` is the total parallelism.

struct Compositor::Pool {
    explicit Pool(int threads) : size(std::max(threads, 1)) {
        for (int i = 1; i < size; ++i) workers.emplace_back([this] { work(); });
    }
    ~Pool() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (auto& t : workers) t.join();
    }

    void run(int tasks, const std::function<void(int)>& fn) {
        if (workers.empty() || tasks <= 1) {
            for (int i = 0; i < tasks; ++i) fn(i);
            return;
        }
        std::unique_lock lock(mutex);
        job = &fn;
        next = 0;
        total = pending = tasks;
        lock.unlock();
        wake.notify_all();
        lock.lock();
        while (next < total) {
            int i = next++;
            lock.unlock();
            fn(i);
            lock.lock();
            --pending;
        }
        finished.wait(lock, [this] { return pending == 0; });
        job = nullptr;
        total = 0;
    }

    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || next < total; });
            if (stopping) return;
            int i = next++;
            const std::function<void(int)>* fn = job;
            lock.unlock();
            (*fn)(i);
            lock.lock();
            if (--pending == 0) finished.notify_all();
        }
    }

    int size;
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable wake, finished;
    const std::function<void(int)>* job = nullptr;
    int next = 0, total = 0, pending = 0;
    bool stopping = false;
};

// ---------------------------------------------------------------------------------------------

namespace {

struct ImageDeleter {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using Image = std::unique_ptr<pixman_image_t, ImageDeleter>;

struct IRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    IRect intersect(const IRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
};

inline uint32_t mulDiv255(uint32_t c, uint32_t a) {
    uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

// Premultiplied 8-bit channels of a straight-alpha colour.
Color32 premultiply(const Color& c) {
    Color32 b = Color32::from(c);
    return {uint8_t(mulDiv255(b.r, b.a)), uint8_t(mulDiv255(b.g, b.a)), uint8_t(mulDiv255(b.b, b.a)), b.a};
}

// pixman's 16-bit colour channels; v * 257 converts back to v exactly.
Image solid(const Color32& premul) {
    pixman_color_t c{uint16_t(premul.r * 257), uint16_t(premul.g * 257), uint16_t(premul.b * 257),
                     uint16_t(premul.a * 257)};
    return Image(pixman_image_create_solid_fill(&c));
}

// Compositing of premultiplied source rows onto premultiplied frame rows, in integers with a
// single rounding per channel. The separable modes follow W3C compositing,
//   co = cs (1 - ab) + cb (1 - as) + as ab B(Cs, Cb)   (in units of 1/255),
// because pixman's own 8-bit blend combiners round three times and drift past 1/255. The source is
// first multiplied by its coverage (mask times opacity) as pixman's IN does, and Over matches
// pixman's OVER bit for bit, so spans drawn here and by pixman agree.
//
// Every term of the formulas is a product of 8-bit values and the results never exceed 255 * 255,
// so eight channels at a time fit 16-bit lanes; intermediate wrap-around cancels out.

inline __m128i mulDiv255x8(__m128i x, __m128i m) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, m), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// round(v / 255) for v in 0..65025.
inline __m128i div255x8(__m128i v) {
    const __m128i t = _mm_add_epi16(v, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

inline __m128i alphas(__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xff), 0xff); }

// Two pixels, each channel in a 16-bit lane. The alpha lane comes out right from the colour
// formula too: with cs = as and cb = ab every mode reduces to as + ab - as ab.
template <BlendMode Mode>
inline __m128i blend2(__m128i s, __m128i d) {
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i as = alphas(s), ab = alphas(d);
    if constexpr (Mode == BlendMode::Over) {
        return _mm_add_epi16(s, mulDiv255x8(d, _mm_sub_epi16(k255, as)));
    } else if constexpr (Mode == BlendMode::Screen) {
        return div255x8(_mm_sub_epi16(_mm_mullo_epi16(_mm_add_epi16(s, d), k255), _mm_mullo_epi16(s, d)));
    } else {
        __m128i v =
            _mm_add_epi16(_mm_mullo_epi16(s, _mm_sub_epi16(k255, ab)), _mm_mullo_epi16(d, _mm_sub_epi16(k255, as)));
        if constexpr (Mode == BlendMode::Multiply) {
            v = _mm_add_epi16(v, _mm_mullo_epi16(s, d));
        } else {  // Overlay = hard-light with the roles swapped: the backdrop decides
            const __m128i dark = _mm_slli_epi16(_mm_mullo_epi16(s, d), 1);
            const __m128i light =
                _mm_sub_epi16(_mm_mullo_epi16(as, ab),
                              _mm_slli_epi16(_mm_mullo_epi16(_mm_sub_epi16(as, s), _mm_sub_epi16(ab, d)), 1));
            const __m128i useLight = _mm_cmpgt_epi16(_mm_slli_epi16(d, 1), ab);
            v = _mm_add_epi16(v, _mm_or_si128(_mm_and_si128(useLight, light), _mm_andnot_si128(useLight, dark)));
        }
        return div255x8(v);
    }
}

template <BlendMode Mode>
inline uint32_t blend1(uint32_t s, uint32_t d) {
    const int as = int(s >> 24), ab = int(d >> 24);
    auto channel = [as, ab](int ps, int pb) -> uint32_t {
        if constexpr (Mode == BlendMode::Over) {
            return uint32_t(std::min(255, ps + int(mulDiv255(uint32_t(pb), uint32_t(255 - as)))));
        } else {
            int v;
            if constexpr (Mode == BlendMode::Multiply)
                v = ps * (255 - ab) + pb * (255 - as) + ps * pb;
            else if constexpr (Mode == BlendMode::Screen)
                v = 255 * (ps + pb) - ps * pb;
            else
                v = ps * (255 - ab) + pb * (255 - as) +
                    (2 * pb <= ab ? 2 * ps * pb : as * ab - 2 * (as - ps) * (ab - pb));
            return uint32_t(std::clamp((v + 127) / 255, 0, 255));
        }
    };
    return channel(as, ab) << 24 | channel(int((s >> 16) & 0xff), int((d >> 16) & 0xff)) << 16 |
           channel(int((s >> 8) & 0xff), int((d >> 8) & 0xff)) << 8 | channel(int(s & 0xff), int(d & 0xff));
}

inline uint32_t scale1(uint32_t s, uint32_t m) {
    return mulDiv255(s >> 24, m) << 24 | mulDiv255((s >> 16) & 0xff, m) << 16 | mulDiv255((s >> 8) & 0xff, m) << 8 |
           mulDiv255(s & 0xff, m);
}

// dst = (src IN coverage) `Mode` dst over `count` pixels; coverage = mask (optional) times opacity.
template <BlendMode Mode>
void compositeSpan(const uint32_t* src, const uint8_t* mask, uint32_t opacity, uint32_t* dst, int count) {
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
    const __m128i opacity8 = _mm_set1_epi16(int16_t(opacity));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) continue;  // the frame stays as it is
        uint32_t cover = 0xffffffffu;
        if (mask) {
            std::memcpy(&cover, mask + i, 4);
            if (cover == 0) continue;
        }
        __m128i lo = _mm_unpacklo_epi8(s, zero), hi = _mm_unpackhi_epi8(s, zero);
        if (cover != 0xffffffffu || opacity != 255) {
            __m128i m = mask ? _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(cover)), zero) : opacity8;
            if (mask && opacity != 255) m = mulDiv255x8(m, opacity8);
            const __m128i pairs = _mm_unpacklo_epi16(m, m);
            lo = mulDiv255x8(lo, _mm_unpacklo_epi32(pairs, pairs));
            hi = mulDiv255x8(hi, _mm_unpackhi_epi32(pairs, pairs));
        } else if constexpr (Mode == BlendMode::Over) {
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(s, _mm_set1_epi32(0x00ffffff)), ones)) == 0xffff) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
                continue;
            }
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        lo = blend2<Mode>(lo, _mm_unpacklo_epi8(d, zero));
        hi = blend2<Mode>(hi, _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < count; ++i) {
        uint32_t s = src[i];
        const uint32_t m = mask ? mulDiv255(mask[i], opacity) : opacity;
        if (m != 255) s = scale1(s, m);
        if (s != 0) dst[i] = blend1<Mode>(s, dst[i]);
    }
}

void compositeSpan(BlendMode mode, const uint32_t* src, const uint8_t* mask, uint32_t opacity, uint32_t* dst,
                   int count) {
    switch (mode) {
        case BlendMode::Multiply:
            return compositeSpan<BlendMode::Multiply>(src, mask, opacity, dst, count);
        case BlendMode::Overlay:
            return compositeSpan<BlendMode::Overlay>(src, mask, opacity, dst, count);
        case BlendMode::Screen:
            return compositeSpan<BlendMode::Screen>(src, mask, opacity, dst, count);
        default:
            return compositeSpan<BlendMode::Over>(src, mask, opacity, dst, count);
    }
}

// dst = (src IN opacity) over a background colour: the bottom layer, drawn straight onto the
// cleared frame without reading it back.
void overBackground(const uint32_t* src, uint32_t opacity, uint32_t background, uint32_t* dst, int count) {
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
    const __m128i opacity8 = _mm_set1_epi16(int16_t(opacity));
    const __m128i backdrop = _mm_unpacklo_epi8(_mm_set1_epi32(int(background)), zero);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        if (opacity == 255 &&
            _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(s, _mm_set1_epi32(0x00ffffff)), ones)) == 0xffff) {
            _mm_storeu_si128(out, s);
            continue;
        }
        __m128i lo = _mm_unpacklo_epi8(s, zero), hi = _mm_unpackhi_epi8(s, zero);
        if (opacity != 255) lo = mulDiv255x8(lo, opacity8), hi = mulDiv255x8(hi, opacity8);
        _mm_storeu_si128(
            out, _mm_packus_epi16(blend2<BlendMode::Over>(lo, backdrop), blend2<BlendMode::Over>(hi, backdrop)));
    }
    for (; i < count; ++i)
        dst[i] = blend1<BlendMode::Over>(opacity == 255 ? src[i] : scale1(src[i], opacity), background);
}

inline uint32_t* rowOf(uint32_t* frame, int strideBytes, int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(frame) + size_t(y) * strideBytes);
}

// Rows of source samples drawn at a time: enough to amortise a pixman call, few enough to stay in cache.
constexpr int kStripRows = 16;

// The frame of one band: a pixman image over the whole frame plus the raw rows.
struct Target {
    pixman_image_t* image;
    uint32_t* frame;
    int strideBytes;
    std::vector<uint32_t>& strip;  // scratch rows of this band
};

// Composites (src IN mask) onto the frame inside `r` with a blend mode. Over runs in pixman; the
// separable modes let pixman sample into a strip of rows first, then blend exactly.
void draw(BlendMode mode, pixman_image_t* src, pixman_image_t* mask, const Target& t, int sx, int sy, int mx, int my,
          const IRect& r) {
    const int w = r.width(), h = r.height();
    if (mode == BlendMode::Over || mode == BlendMode::Coverage) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, t.image, sx, sy, mx, my, r.x0, r.y0, w, h);
        return;
    }
    t.strip.resize(size_t(w) * kStripRows);
    Image strip(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, kStripRows, t.strip.data(), w * 4));
    for (int y = r.y0; y < r.y1; y += kStripRows) {
        const int rows = std::min(kStripRows, r.y1 - y);
        pixman_image_composite32(PIXMAN_OP_SRC, src, mask, strip.get(), sx, sy + (y - r.y0), mx, my + (y - r.y0), 0, 0,
                                 w, rows);
        for (int k = 0; k < rows; ++k)
            compositeSpan(mode, t.strip.data() + size_t(k) * w, nullptr, 255,
                          rowOf(t.frame, t.strideBytes, y + k) + r.x0, w);
    }
}

inline pixman_fixed_t toFixed(double v) { return static_cast<pixman_fixed_t>(std::llround(v * 65536.0)); }

// Clips a polygon to a rectangle (Sutherland-Hodgman). Winding numbers inside the rectangle are kept,
// which is all the rasteriser needs, and coordinates stay well inside pixman's 16.16 range.
std::vector<Vec2> clipPolygon(std::vector<Vec2> poly, float x0, float y0, float x1, float y1) {
    auto pass = [&poly](auto inside, auto cross) {
        std::vector<Vec2> out;
        out.reserve(poly.size() + 4);
        for (size_t i = 0; i < poly.size(); ++i) {
            const Vec2& a = poly[i];
            const Vec2& b = poly[(i + 1) % poly.size()];
            bool ia = inside(a), ib = inside(b);
            if (ia) out.push_back(a);
            if (ia != ib) out.push_back(cross(a, b));
        }
        poly = std::move(out);
    };
    auto atX = [](float x) {
        return [x](const Vec2& a, const Vec2& b) { return Vec2{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    auto atY = [](float y) {
        return [y](const Vec2& a, const Vec2& b) { return Vec2{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    pass([x0](const Vec2& p) { return p.x >= x0; }, atX(x0));
    if (!poly.empty()) pass([x1](const Vec2& p) { return p.x <= x1; }, atX(x1));
    if (!poly.empty()) pass([y0](const Vec2& p) { return p.y >= y0; }, atY(y0));
    if (!poly.empty()) pass([y1](const Vec2& p) { return p.y <= y1; }, atY(y1));
    return poly;
}

// Splits a polygon into trapezoids that together cover what non-zero winding fills, without
// overlaps, so that adding their coverage gives the anti-aliased fill.
std::vector<pixman_trapezoid_t> trapezoidsOf(const std::vector<Vec2>& poly) {
    struct Edge {
        int64_t x0, y0, x1, y1;
        int dir;
        double xAt(double y) const { return x0 + double(x1 - x0) * (y - y0) / double(y1 - y0); }
    };
    std::vector<Edge> edges;
    std::vector<int64_t> ys;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        int64_t ax = toFixed(poly[i].x), ay = toFixed(poly[i].y);
        int64_t bx = toFixed(poly[(i + 1) % n].x), by = toFixed(poly[(i + 1) % n].y);
        if (ay == by) continue;
        if (ay < by)
            edges.push_back({ax, ay, bx, by, 1});
        else
            edges.push_back({bx, by, ax, ay, -1});
        ys.push_back(ay);
    }
    if (edges.size() < 2) return {};
    // Crossings must start a new row of trapezoids, or the left/right order would flip inside one.
    if (edges.size() <= 1024) {
        for (size_t i = 0; i < edges.size(); ++i) {
            for (size_t j = i + 1; j < edges.size(); ++j) {
                const Edge &e = edges[i], &f = edges[j];
                int64_t top = std::max(e.y0, f.y0), bottom = std::min(e.y1, f.y1);
                if (bottom <= top) continue;
                double d0 = e.xAt(double(top)) - f.xAt(double(top));
                double d1 = e.xAt(double(bottom)) - f.xAt(double(bottom));
                if ((d0 < 0) == (d1 < 0) || d0 == 0 || d1 == 0) continue;
                double y = top + (bottom - top) * (d0 / (d0 - d1));
                ys.push_back(std::llround(y));
            }
        }
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    auto line = [](const Edge& e) {
        return pixman_line_fixed_t{{pixman_fixed_t(e.x0), pixman_fixed_t(e.y0)},
                                   {pixman_fixed_t(e.x1), pixman_fixed_t(e.y1)}};
    };
    std::vector<pixman_trapezoid_t> traps;
    std::vector<std::pair<double, const Edge*>> active;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        int64_t top = ys[k], bottom = ys[k + 1];
        double mid = 0.5 * double(top + bottom);
        active.clear();
        for (const Edge& e : edges)
            if (e.y0 <= top && e.y1 >= bottom) active.push_back({e.xAt(mid), &e});
        std::sort(active.begin(), active.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        int winding = 0;
        const Edge* left = nullptr;
        for (const auto& [x, e] : active) {
            int before = winding;
            winding += e->dir;
            if (before == 0 && winding != 0)
                left = e;
            else if (before != 0 && winding == 0 && left)
                traps.push_back({pixman_fixed_t(top), pixman_fixed_t(bottom), line(*left), line(*e)});
        }
    }
    return traps;
}

// One op, resolved on the calling thread so that bands only create pixman images and composite.
struct Prepared {
    enum class Kind { Image, Coverage, Polygon } kind = Kind::Image;
    BlendMode blend = BlendMode::Over;
    IRect bounds;                           // frame pixels the op may touch
    std::vector<pixman_trapezoid_t> traps;  // coverage mask; empty for whole-pixel quads
    std::vector<Vec2> outline;              // what the traps cover, to find each row's columns

    // Source (sub-rectangle already cut out).
    const uint8_t* bits = nullptr;
    pixman_format_code_t format = PIXMAN_a8r8g8b8;
    int width = 0, height = 0, stride = 0;
    bool transformed = false;
    pixman_transform_t transform{};
    int offsetX = 0, offsetY = 0;  // untransformed: source = frame - offset
    pixman_filter_t filter = PIXMAN_FILTER_BILINEAR;
    pixman_repeat_t repeat = PIXMAN_REPEAT_PAD;

    Color32 colour;       // premultiplied fill of coverage and polygons
    uint8_t alpha = 255;  // opacity of images
};

struct CacheKey {
    const void* pixels;
    uint64_t version;
    int x, y, w, h;
    uint32_t tint;
    bool operator<(const CacheKey& o) const {
        return std::tie(pixels, version, x, y, w, h, tint) < std::tie(o.pixels, o.version, o.x, o.y, o.w, o.h, o.tint);
    }
};

struct CacheEntry {
    std::vector<uint32_t> pixels;
    bool used = false;
};

}  // namespace

struct BandScratch {
    std::vector<uint32_t> strip;
    std::vector<uint8_t> mask;
};

struct Compositor::State {
    std::map<CacheKey, CacheEntry> tinted;
    std::vector<BandScratch> bands;
    std::vector<std::vector<uint32_t>> scratch32;
    std::vector<std::vector<uint8_t>> scratch8;
};

namespace {

// Premultiplied source times the tint colour, channel by channel, as the sprite shader does.
void tintInto(std::vector<uint32_t>& out, const uint8_t* bits, int w, int h, int stride, Color32 t) {
    out.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        auto* src = reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(y) * stride);
        uint32_t* dst = out.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            uint32_t v = src[x];
            dst[x] = (v & 0xff000000u) | mulDiv255((v >> 16) & 0xff, t.r) << 16 | mulDiv255((v >> 8) & 0xff, t.g) << 8 |
                     mulDiv255(v & 0xff, t.b);
        }
    }
}

// Columns of frame row y (clipped to [x0, x1)) that a polygon may cover: the extent of its edges
// within the row, widened by a pixel so that rounding in the rasteriser can never reach past it.
std::pair<int, int> rowSpan(const std::vector<Vec2>& poly, int y, int x0, int x1) {
    const double top = y, bottom = y + 1.0;
    double lo = 1e30, hi = -1e30;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2& a = poly[i];
        const Vec2& b = poly[(i + 1) % poly.size()];
        if (std::max(a.y, b.y) < top || std::min(a.y, b.y) > bottom) continue;
        double xa = a.x, xb = b.x;
        if (a.y != b.y) {
            const double k = (double(b.x) - a.x) / (double(b.y) - a.y);
            xa = a.x + k * (std::clamp(top, double(std::min(a.y, b.y)), double(std::max(a.y, b.y))) - a.y);
            xb = a.x + k * (std::clamp(bottom, double(std::min(a.y, b.y)), double(std::max(a.y, b.y))) - a.y);
        }
        lo = std::min({lo, xa, xb});
        hi = std::max({hi, xa, xb});
    }
    if (lo > hi) return {x0, x0};
    return {std::max(x0, int(std::floor(lo)) - 1), std::min(x1, int(std::ceil(hi)) + 1)};
}

inline const uint32_t* sourceRow(const Prepared& p, int y) {
    return reinterpret_cast<const uint32_t*>(p.bits + size_t(y) * p.stride);
}

inline int wrapIndex(int v, int size, bool repeat) {
    if (!repeat) return std::clamp(v, 0, size - 1);
    v %= size;
    return v < 0 ? v + size : v;
}

inline __m128i weightPair(int d) { return _mm_set1_epi32(int(uint32_t(d) << 16 | uint32_t(128 - d))); }

// The 2 x 2 source pixels around a bilinear position (16.16, already shifted by half a pixel):
// top-left and top-right in `top`, the row below in `bottom`.
inline void bilinearTaps(const Prepared& p, int32_t x1, int32_t y1, __m128i& top, __m128i& bottom) {
    const int ix = x1 >> 16, iy = y1 >> 16;
    if (ix >= 0 && iy >= 0 && ix + 1 < p.width && iy + 1 < p.height) {
        top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sourceRow(p, iy) + ix));
        bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sourceRow(p, iy + 1) + ix));
        return;
    }
    const bool repeat = p.repeat == PIXMAN_REPEAT_NORMAL;
    const int xa = wrapIndex(ix, p.width, repeat), xb = wrapIndex(ix + 1, p.width, repeat);
    const uint32_t* ra = sourceRow(p, wrapIndex(iy, p.height, repeat));
    const uint32_t* rb = sourceRow(p, wrapIndex(iy + 1, p.height, repeat));
    top = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(ra[xa])), _mm_cvtsi32_si128(int(ra[xb])));
    bottom = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(rb[xa])), _mm_cvtsi32_si128(int(rb[xb])));
}

// Source colours of frame pixels (x .. x + count - 1, y), sampled as pixman's affine fetchers do:
// 16.16 positions with each product rounded, 7-bit bilinear weights, a truncating sum. The same
// transform thus gives the same bytes here and in pixman, and a pixel's position never depends on
// where its span starts.
void sampleRow(const Prepared& p, int x, int y, int count, uint32_t* out) {
    const auto& m = p.transform.matrix;
    auto partial = [](pixman_fixed_t a, int64_t b) { return (int64_t(a) * b + 0x8000) >> 16; };
    const int64_t vx = int64_t(x) * 65536 + 0x8000, vy = int64_t(y) * 65536 + 0x8000;
    uint32_t fx = uint32_t(partial(m[0][0], vx) + partial(m[0][1], vy) + partial(m[0][2], 65536));
    uint32_t fy = uint32_t(partial(m[1][0], vx) + partial(m[1][1], vy) + partial(m[1][2], 65536));
    const uint32_t ux = uint32_t(m[0][0]), uy = uint32_t(m[1][0]);
    if (p.filter == PIXMAN_FILTER_NEAREST) {
        const bool repeat = p.repeat == PIXMAN_REPEAT_NORMAL;
        for (int i = 0; i < count; ++i, fx += ux, fy += uy) {
            const int sx = wrapIndex(int32_t(fx - 1) >> 16, p.width, repeat);
            const int sy = wrapIndex(int32_t(fy - 1) >> 16, p.height, repeat);
            out[i] = sourceRow(p, sy)[sx];
        }
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < count; ++i, fx += ux, fy += uy) {
        const int32_t x1 = int32_t(fx - 0x8000), y1 = int32_t(fy - 0x8000);
        __m128i top, bottom;
        bilinearTaps(p, x1, y1, top, bottom);
        // Down each column first, then across: the weighted sum is exact either way.
        const __m128i columns = _mm_unpacklo_epi8(top, bottom);
        const __m128i wy = weightPair((y1 >> 9) & 0x7f);
        const __m128i left = _mm_madd_epi16(_mm_unpacklo_epi8(columns, zero), wy);
        const __m128i right = _mm_madd_epi16(_mm_unpackhi_epi8(columns, zero), wy);
        const __m128i sides = _mm_packs_epi32(left, right);
        const __m128i across = _mm_unpacklo_epi16(sides, _mm_srli_si128(sides, 8));
        const __m128i sum = _mm_srli_epi32(_mm_madd_epi16(across, weightPair((x1 >> 9) & 0x7f)), 14);
        const __m128i packed = _mm_packs_epi32(sum, sum);
        out[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(packed, packed)));
    }
}

// Images through the exact kernels: transformed ones are sampled row by row across only the
// columns their quad may cover, untransformed ones are read in place.
void drawImage(const Prepared& p, const IRect& r, uint32_t* frame, int strideBytes, BandScratch& scratch) {
    const int w = r.width();
    const uint8_t* maskBits = nullptr;
    const int maskStride = (w + 3) & ~3;
    if (!p.traps.empty()) {
        scratch.mask.assign(size_t(maskStride) * r.height(), 0);
        Image mask(pixman_image_create_bits(PIXMAN_a8, w, r.height(), reinterpret_cast<uint32_t*>(scratch.mask.data()),
                                            maskStride));
        pixman_add_trapezoids(mask.get(), int16_t(-r.x0), -r.y0, int(p.traps.size()), p.traps.data());
        maskBits = scratch.mask.data();
    }
    auto maskAt = [&](int x, int y) {
        return maskBits ? maskBits + size_t(y - r.y0) * maskStride + (x - r.x0) : nullptr;
    };

    if (!p.transformed) {
        for (int y = r.y0; y < r.y1; ++y) {
            const uint32_t* in = sourceRow(p, y - p.offsetY) + (r.x0 - p.offsetX);
            compositeSpan(p.blend, in, maskAt(r.x0, y), p.alpha, rowOf(frame, strideBytes, y) + r.x0, w);
        }
        return;
    }
    scratch.strip.resize(size_t(w));
    for (int y = r.y0; y < r.y1; ++y) {
        const auto [x0, x1] = p.outline.empty() ? std::pair{r.x0, r.x1} : rowSpan(p.outline, y, r.x0, r.x1);
        if (x1 <= x0) continue;
        sampleRow(p, x0, y, x1 - x0, scratch.strip.data());
        compositeSpan(p.blend, scratch.strip.data(), maskAt(x0, y), p.alpha, rowOf(frame, strideBytes, y) + x0,
                      x1 - x0);
    }
}

IRect roundedRect(const Rect& r) {
    return {int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.x + r.width)),
            int(std::lround(r.y + r.height))};
}

bool nearInteger(double v) { return std::fabs(v - std::round(v)) < 1e-3; }

}  // namespace

Compositor::Compositor(int threads) : pool_(std::make_unique<Pool>(threads)), state_(std::make_unique<State>()) {}
Compositor::~Compositor() = default;
int Compositor::threads() const { return pool_->size; }

void Compositor::render(uint32_t* frame, int width, int height, int strideBytes, const Color& background,
                        std::span<const DrawOp> ops, int bands) {
    if (!frame || width <= 0 || height <= 0) return;
    State& st = *state_;
    st.scratch32.clear();
    st.scratch8.clear();
    for (auto& [key, entry] : st.tinted) entry.used = false;

    const IRect frameRect{0, 0, width, height};
    std::vector<Prepared> prepared;
    prepared.reserve(ops.size());

    for (const DrawOp& op : ops) {
        Prepared p;
        p.blend = op.blend == BlendMode::Coverage ? BlendMode::Over : op.blend;
        IRect limit = frameRect;
        if (op.clip.width > 0 && op.clip.height > 0) limit = limit.intersect(roundedRect(op.clip));
        if (limit.empty()) continue;
        // The frame plus a pixel of margin: enough for the rasteriser, small enough for 16.16.
        const float mx0 = float(limit.x0 - 1), my0 = float(limit.y0 - 1);
        const float mx1 = float(limit.x1 + 1), my1 = float(limit.y1 + 1);

        if (op.kind == DrawOp::Kind::Polygon) {
            if (op.polygon.size() < 3 || op.tint.a <= 0) continue;
            p.kind = Prepared::Kind::Polygon;
            p.colour = premultiply(op.tint);
            std::vector<Vec2> poly = clipPolygon(op.polygon, mx0, my0, mx1, my1);
            if (poly.size() < 3) continue;
            float minX = poly[0].x, maxX = minX, minY = poly[0].y, maxY = minY;
            for (const Vec2& v : poly) {
                minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
                minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
            }
            p.bounds = limit.intersect(
                {int(std::floor(minX)), int(std::floor(minY)), int(std::ceil(maxX)), int(std::ceil(maxY))});
            p.traps = trapezoidsOf(poly);
            if (p.bounds.empty() || p.traps.empty()) continue;
            prepared.push_back(std::move(p));
            continue;
        }

        const SourceImage& src = op.source;
        if ((!src.argb && !src.a8) || src.width <= 0 || src.height <= 0) continue;
        const Color32 tint = Color32::from(op.tint);
        if (tint.a == 0) continue;
        IRect sub{0, 0, src.width, src.height};
        if (op.sourceRect.width > 0 && op.sourceRect.height > 0) sub = sub.intersect(roundedRect(op.sourceRect));
        if (sub.empty()) continue;

        const bool coverage = op.blend == BlendMode::Coverage || src.a8;
        p.kind = coverage ? Prepared::Kind::Coverage : Prepared::Kind::Image;
        if (coverage) {
            p.colour = premultiply(op.tint);
        } else {
            p.alpha = tint.a;
        }

        // Source pixels of the sub-rectangle, tinted or realigned where needed.
        p.width = sub.width();
        p.height = sub.height();
        if (src.argb) {
            p.format = PIXMAN_a8r8g8b8;
            const uint8_t* base =
                reinterpret_cast<const uint8_t*>(src.argb) + static_cast<size_t>(sub.y0) * src.strideBytes + sub.x0 * 4;
            p.bits = base;
            p.stride = src.strideBytes;
            if (!coverage && (tint.r != 255 || tint.g != 255 || tint.b != 255)) {
                uint32_t tintKey = uint32_t(tint.r) << 16 | uint32_t(tint.g) << 8 | tint.b;
                std::vector<uint32_t>* copy;
                if (src.version != 0) {
                    CacheEntry& e = st.tinted[{src.argb, src.version, sub.x0, sub.y0, p.width, p.height, tintKey}];
                    if (e.pixels.empty()) tintInto(e.pixels, base, p.width, p.height, src.strideBytes, tint);
                    e.used = true;
                    copy = &e.pixels;
                } else {
                    copy = &st.scratch32.emplace_back();
                    tintInto(*copy, base, p.width, p.height, src.strideBytes, tint);
                }
                p.bits = reinterpret_cast<const uint8_t*>(copy->data());
                p.stride = p.width * 4;
            }
        } else {
            p.format = PIXMAN_a8;
            const uint8_t* base = src.a8 + static_cast<size_t>(sub.y0) * src.strideBytes + sub.x0;
            p.bits = base;
            p.stride = src.strideBytes;
            if (src.strideBytes % 4 != 0 || reinterpret_cast<uintptr_t>(base) % 4 != 0) {
                auto& copy = st.scratch8.emplace_back();
                p.stride = (p.width + 3) & ~3;
                copy.assign(static_cast<size_t>(p.stride) * p.height, 0);
                for (int y = 0; y < p.height; ++y)
                    std::memcpy(copy.data() + static_cast<size_t>(y) * p.stride,
                                base + static_cast<size_t>(y) * src.strideBytes, p.width);
                p.bits = copy.data();
            }
        }
        p.filter = op.filter == FilterMode::Point ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR;
        p.repeat = op.wrap == WrapMode::Repeat ? PIXMAN_REPEAT_NORMAL : PIXMAN_REPEAT_PAD;

        // Frame -> sub-rectangle map, in double precision.
        const Affine2& m = op.sourceToFrame;
        const double a = m.a, b = m.b, c = m.c, d = m.d, tx = m.tx, ty = m.ty;
        const double det = a * d - b * c;
        if (det == 0 || !std::isfinite(det)) continue;
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        const double itx = -(ia * tx + ic * ty) - sub.x0, ity = -(ib * tx + id * ty) - sub.y0;

        Vec2 corners[4];
        const double cx[4] = {double(sub.x0), double(sub.x1), double(sub.x1), double(sub.x0)};
        const double cy[4] = {double(sub.y0), double(sub.y0), double(sub.y1), double(sub.y1)};
        bool wholePixels = (b == 0 && c == 0) || (a == 0 && d == 0);
        double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
        for (int i = 0; i < 4; ++i) {
            double fx = a * cx[i] + c * cy[i] + tx, fy = b * cx[i] + d * cy[i] + ty;
            corners[i] = {float(fx), float(fy)};
            wholePixels = wholePixels && nearInteger(fx) && nearInteger(fy);
            minX = std::min(minX, fx), maxX = std::max(maxX, fx), minY = std::min(minY, fy), maxY = std::max(maxY, fy);
        }
        if (!(maxX > minX && maxY > minY)) continue;
        minX = std::max(minX, -1e6), minY = std::max(minY, -1e6), maxX = std::min(maxX, 1e6),
        maxY = std::min(maxY, 1e6);
        if (wholePixels) {
            p.bounds = limit.intersect(
                {int(std::lround(minX)), int(std::lround(minY)), int(std::lround(maxX)), int(std::lround(maxY))});
        } else {
            p.bounds = limit.intersect(
                {int(std::floor(minX)), int(std::floor(minY)), int(std::ceil(maxX)), int(std::ceil(maxY))});
            p.outline = clipPolygon({corners, corners + 4}, mx0, my0, mx1, my1);
            p.traps = trapezoidsOf(p.outline);
            if (p.traps.empty()) continue;
        }
        if (p.bounds.empty()) continue;

        pixman_transform_t& t = p.transform;
        t.matrix[0][0] = toFixed(ia), t.matrix[0][1] = toFixed(ic), t.matrix[0][2] = toFixed(itx);
        t.matrix[1][0] = toFixed(ib), t.matrix[1][1] = toFixed(id), t.matrix[1][2] = toFixed(ity);
        t.matrix[2][0] = 0, t.matrix[2][1] = 0, t.matrix[2][2] = pixman_fixed_1;
        // Judged on the 16.16 matrix that does the sampling: a scale that float rounding left a hair
        // off 1 still samples every pixel at its centre, so the source can be read in place.
        const bool unitTranslation = t.matrix[0][0] == pixman_fixed_1 && t.matrix[1][1] == pixman_fixed_1 &&
                                     t.matrix[0][1] == 0 && t.matrix[1][0] == 0 && nearInteger(itx) && nearInteger(ity);
        if (unitTranslation && wholePixels) {
            p.offsetX = -int(std::lround(itx));
            p.offsetY = -int(std::lround(ity));
        } else {
            p.transformed = true;
        }
        prepared.push_back(std::move(p));
    }

    const Color32 bg = premultiply(background);
    const uint32_t bgPixel = uint32_t(bg.a) << 24 | uint32_t(bg.r) << 16 | uint32_t(bg.g) << 8 | bg.b;
    // A few bands per worker, handed out as workers free up, so that rows crowded with layers do
    // not leave the other workers idle.
    int bandCount = bands > 0 ? bands : pool_->size * 4;
    bandCount = std::clamp(bandCount, 1, height);

    if (st.bands.size() < size_t(bandCount)) st.bands.resize(size_t(bandCount));

    // An untransformed image at the bottom is drawn onto each background row while the row is still
    // in cache, instead of filling the frame and compositing over it in a second pass.
    const bool fuseFirst = !prepared.empty() && prepared[0].kind == Prepared::Kind::Image && !prepared[0].transformed &&
                           prepared[0].traps.empty();

    std::function<void(int)> drawBand = [&](int band) {
        const int y0 = int(int64_t(height) * band / bandCount), y1 = int(int64_t(height) * (band + 1) / bandCount);
        if (y1 <= y0) return;
        BandScratch& scratch = st.bands[size_t(band)];
        const IRect bandRect{0, y0, width, y1};
        size_t first = 0;
        if (fuseFirst) {
            const Prepared& base = prepared[0];
            const IRect b = base.bounds.intersect(bandRect);
            auto clear = [&](int x0, int y0, int x1, int y1) {
                if (x1 > x0 && y1 > y0) pixman_fill(frame, strideBytes / 4, 32, x0, y0, x1 - x0, y1 - y0, bgPixel);
            };
            if (b.empty()) {
                clear(0, y0, width, y1);
            } else {
                clear(0, y0, width, b.y0);
                clear(0, b.y1, width, y1);
                clear(0, b.y0, b.x0, b.y1);
                clear(b.x1, b.y0, width, b.y1);
                for (int y = b.y0; y < b.y1; ++y) {
                    const uint32_t* in = sourceRow(base, y - base.offsetY) + (b.x0 - base.offsetX);
                    uint32_t* out = rowOf(frame, strideBytes, y) + b.x0;
                    if (base.blend == BlendMode::Over) {
                        overBackground(in, base.alpha, bgPixel, out, b.width());
                    } else {
                        std::fill_n(out, b.width(), bgPixel);
                        compositeSpan(base.blend, in, nullptr, base.alpha, out, b.width());
                    }
                }
            }
            first = 1;
        } else {
            pixman_fill(frame, strideBytes / 4, 32, 0, y0, width, y1 - y0, bgPixel);
        }
        // Each band has its own image over the whole frame and draws only its rows: every pixel is
        // sampled through the very same transform whatever the band count.
        Image dst(pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, frame, strideBytes));
        const Target target{dst.get(), frame, strideBytes, scratch.strip};
        for (size_t i = first; i < prepared.size(); ++i) {
            const Prepared& p = prepared[i];
            IRect r = p.bounds.intersect(bandRect);
            if (r.empty()) continue;
            if (p.kind == Prepared::Kind::Image && (p.transformed || p.blend != BlendMode::Over)) {
                drawImage(p, r, frame, strideBytes, scratch);
                continue;
            }
            Image src;
            if (p.kind != Prepared::Kind::Polygon) {
                src.reset(pixman_image_create_bits(
                    p.format, p.width, p.height, reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(p.bits)), p.stride));
                pixman_image_set_filter(src.get(), p.filter, nullptr, 0);
                pixman_image_set_repeat(src.get(), p.repeat);
                if (p.transformed) pixman_image_set_transform(src.get(), &p.transform);
            }
            Image mask;
            if (!p.traps.empty()) {
                mask.reset(pixman_image_create_bits(PIXMAN_a8, r.width(), r.height(), nullptr, 0));
                pixman_add_trapezoids(mask.get(), int16_t(-r.x0), -r.y0, int(p.traps.size()), p.traps.data());
            }
            if (p.kind == Prepared::Kind::Polygon) {
                Image fill = solid(p.colour);
                draw(p.blend, fill.get(), mask.get(), target, 0, 0, 0, 0, r);
                continue;
            }
            const int sx = p.transformed ? r.x0 : r.x0 - p.offsetX;
            const int sy = p.transformed ? r.y0 : r.y0 - p.offsetY;

            if (p.kind == Prepared::Kind::Coverage) {
                Image fill = solid(p.colour);
                if (mask) {
                    // Quad edge coverage times the source's coverage, then the tint through both.
                    pixman_image_composite32(PIXMAN_OP_IN, src.get(), nullptr, mask.get(), sx, sy, 0, 0, 0, 0,
                                             r.width(), r.height());
                    draw(p.blend, fill.get(), mask.get(), target, 0, 0, 0, 0, r);
                } else {
                    draw(p.blend, fill.get(), src.get(), target, 0, 0, sx, sy, r);
                }
                continue;
            }
            // Untransformed Over: pixman's own operator is exact.
            Image opacity;
            if (p.alpha != 255) opacity = solid({0, 0, 0, p.alpha});
            draw(p.blend, src.get(), opacity.get(), target, sx, sy, 0, 0, r);
        }
    };
    pool_->run(bandCount, drawBand);

    for (auto it = st.tinted.begin(); it != st.tinted.end();)
        it = it->second.used ? std::next(it) : st.tinted.erase(it);
}

}  // namespace gz
