/*
 * Recolours a photo so that it seems to belong to a scanned backdrop: its brightness runs through
 * a tone ramp, a grain picture speckles it and a sector mask limits where it shows. Looks are read
 * from files beside a template, cached by path and tied to pictures by address. While a frame is
 * collected, appendLayer() finds the backdrop among the draws so far, has the photo prepared and
 * then rendered into a layer, and adds that layer as an ordinary image draw. Its state carries
 * both results between calls, so an unchanged photo and placement cost neither step again.
 */
#include "platform/render/ScanLook.h"

#include <nlohmann/json.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/render/Picture.h"
#include "platform/render/PictureFiles.h"
#include "platform/render/WorkerPool.h"

namespace gz {
namespace {

// What a picture looked like when its look was attached. The shared pointer keeps the look alive
// even if nothing else holds it.
struct Attached {
    std::string name;
    int width = 0, height = 0;
    std::shared_ptr<const ScanLook> look;
};
// Keyed by address; the name and size tell a picture made later at the same address apart.
std::map<const Picture*, Attached>& attached() {
    static std::map<const Picture*, Attached> m;
    return m;
}

// Looks by folder and stem, without extension or thumbnail suffix. Null entries are kept as well,
// so a template without a look is not searched for on disk again.
std::map<std::string, std::shared_ptr<const ScanLook>>& byStem() {
    static std::map<std::string, std::shared_ptr<const ScanLook>> m;
    return m;
}

inline float smooth(float t) { return t * t * (3 - 2 * t); }

// to[i] += w * in[i]: the column pass of the softening, four at a time where SSE2 is there (the
// same sums in the same order, so the bytes do not depend on it).
void addScaled(float* to, const float* in, float w, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128 weight = _mm_set1_ps(w);
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(to + i, _mm_add_ps(_mm_loadu_ps(to + i), _mm_mul_ps(weight, _mm_loadu_ps(in + i))));
#endif
    for (; i < count; ++i) to[i] += w * in[i];
}

// Rows [y0, y1) of `rows` in `bands` pieces on the pool (or here).
template <class Fn>
void inBands(WorkerPool* pool, int rows, Fn&& fn) {
    if (rows <= 0) return;
    // With 100 rows and 4 workers there are 16 bands, the first [0, 6), the second [6, 12) and the
    // last [93, 100): each ends where the next begins, so no row is missed or done twice. The
    // 64-bit product keeps the split from overflowing. Callers read the bands' output right
    // afterwards, so they rely on run() returning once all bands are done.
    const int bands = pool && pool->size() > 1 ? std::min(rows, pool->size() * 4) : 1;
    auto band = [&](int b) { fn(int(int64_t(rows) * b / bands), int(int64_t(rows) * (b + 1) / bands)); };
    if (bands == 1)
        band(0);
    else
        pool->run(bands, band);
}

}  // namespace

// Builds a look from a picture, whose red channel becomes the grain and green the sector mask, and
// a JSON tone ramp. On failure it returns null with the reason in `error`, and a partly filled
// look is dropped.
std::shared_ptr<const ScanLook> ScanLook::load(const std::string& pngFile, const std::string& jsonFile,
                                               std::string& error) {
    DecodedPicture fields = decodePictureFile(pngFile);
    if (!fields.error.empty()) {
        error = fields.error;
        return nullptr;
    }
    if (fields.format != PixelFormat::RGBA8 && fields.format != PixelFormat::RGB8) {
        error = pngFile + ": not an RGB picture";
        return nullptr;
    }
    std::ifstream in(jsonFile);
    // Exceptions are switched off, so a missing or malformed file comes back as a discarded value,
    // which has to be tested before anything is looked up in it.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.contains("ramp") || !j["ramp"].is_array() || j["ramp"].size() != 256) {
        error = jsonFile + ": no tone ramp of 256 entries";
        return nullptr;
    }
    auto look = std::make_shared<ScanLook>();
    for (size_t i = 0; i < 256; ++i) {
        const auto& e = j["ramp"][i];
        if (!e.is_array() || e.size() != 3) {
            error = jsonFile + ": ramp entry " + std::to_string(i) + " is not [r, g, b]";
            return nullptr;
        }
        // Packs an opaque ARGB colour: [10, 20, 30] becomes 0xff0a141e. Values outside 0..255 are
        // clamped, and an element that is not a number counts as 0.
        uint32_t c = 0xff000000u;
        for (int k = 0; k < 3; ++k) {
            const int v = e[k].is_number() ? std::clamp(e[k].get<int>(), 0, 255) : 0;
            c |= uint32_t(v) << (16 - 8 * k);
        }
        look->ramp[i] = c;
    }
    const int w = fields.width, h = fields.height, channels = fields.format == PixelFormat::RGBA8 ? 4 : 3;
    look->width = w;
    look->height = h;
    look->grain.resize(size_t(w) * h);
    look->sector.resize(size_t(w) * h);
    // Starts inside out, with its low corner at the far end, so the first sector pixel sets all
    // four sides. The upper sides are exclusive, hence the + 1 below. A mask without any sector
    // pixel leaves the box empty.
    raster::PixelBox box{w, h, 0, 0};
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = fields.pixels.data() + size_t(h - 1 - y) * w * channels;  // stored from the bottom
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            look->grain[i] = row[x * channels];
            look->sector[i] = row[x * channels + 1];
            if (look->sector[i]) {
                box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x + 1), box.y1 = std::max(box.y1, y + 1);
            }
        }
    }
    look->sectorBox = box.empty() ? raster::PixelBox{} : box;
    return look;
}

std::shared_ptr<const ScanLook> ScanLook::forFile(const std::string& pictureFile) {
    namespace fs = std::filesystem;
    fs::path p(pictureFile);
    // Only the templates' folder holds looks: other pictures (stickers, photos) are not even looked up.
    if (p.parent_path().filename() != "templates") return nullptr;
    std::string stem = p.stem().string();
    // A thumbnail shares its template's look.
    const std::string thumb = "_thumb";
    // The stem must be longer than the suffix, so a file called just "_thumb" keeps its name. For
    // templates/a_thumb.png the base becomes templates/a, and the files sought are
    // templates/a_scan.png and templates/a_scan.json.
    if (stem.size() > thumb.size() && stem.compare(stem.size() - thumb.size(), thumb.size(), thumb) == 0)
        stem.resize(stem.size() - thumb.size());
    const std::string base = (p.parent_path() / stem).string();
    auto& cache = byStem();
    if (auto it = cache.find(base); it != cache.end()) return it->second;
    std::shared_ptr<const ScanLook> look;
    std::error_code ec;
    if (fs::is_regular_file(base + "_scan.png", ec) && fs::is_regular_file(base + "_scan.json", ec)) {
        std::string error;
        // A failed load ends as a null look, just like missing files, and is cached as such; the
        // message goes no further.
        look = load(base + "_scan.png", base + "_scan.json", error);
    }
    cache[base] = look;
    return look;
}

// A null look detaches the picture; attaching again replaces the earlier entry along with the
// recorded name and size.
void ScanLook::attach(const Picture& picture, std::shared_ptr<const ScanLook> look) {
    if (!look) {
        attached().erase(&picture);
        return;
    }
    attached()[&picture] = {picture.name, picture.width(), picture.height(), std::move(look)};
}

std::shared_ptr<const ScanLook> ScanLook::of(const Picture* picture) {
    if (!picture) return nullptr;
    auto it = attached().find(picture);
    if (it == attached().end()) return nullptr;
    const Attached& a = it->second;
    // An entry that no longer matches is treated as no look, but stays in the map until attach()
    // is called for that address.
    if (a.name != picture->name || a.width != picture->width() || a.height != picture->height()) return nullptr;
    return a.look;
}

namespace scan {

// Turns premultiplied ARGB pixels, rows packed without gaps, into two floats per pixel: tone times
// alpha, then alpha, with tone on a 0..255 scale. Without pixels to read, the planes stay all
// zero, which is fully transparent.
void prepare(const uint32_t* argb, int width, int height, PreparedPhoto& out, WorkerPool* pool) {
    out.width = std::max(0, width);
    out.height = std::max(0, height);
    const size_t n = size_t(out.width) * out.height;
    out.planes.assign(n * 2, 0.0f);
    if (n == 0 || !argb) return;

    // Levels from the photo's own luminance (where it is mostly opaque), so a dim or hazy photo
    // still spans the ramp; then a gentle S-curve for the contrast ultrasound has.
    std::array<uint32_t, 256> histogram{};
    auto luminance = [](uint32_t v) {
        const uint32_t a = v >> 24;
        if (a == 0) return 0u;
        // The weights add up to 256, so the shift restores the scale. Dividing by alpha then
        // undoes the premultiplication: half-transparent white, 0x80808080, has l = 128 and comes
        // out as 255, not as mid grey.
        const uint32_t l = (((v >> 16) & 255) * 77 + ((v >> 8) & 255) * 150 + (v & 255) * 29) >> 8;
        return std::min(255u, a == 255 ? l : (l * 255 + a / 2) / a);
    };
    size_t counted = 0;
    for (size_t i = 0; i < n; ++i)
        if ((argb[i] >> 24) >= 128) ++histogram[luminance(argb[i])], ++counted;
    int lo = 0, hi = 255;
    if (counted > 0) {
        size_t sum = 0;
        // Leaves out about one percent at each end, so a few stray pixels do not set the range: of
        // 10000 counted pixels, 100 at the dark end and 100 at the bright end. Below 100 pixels
        // both shares are 0 and the true extremes are used.
        const size_t low = counted / 100, high = counted - counted / 100;
        lo = -1;
        for (int v = 0; v < 256; ++v) {
            sum += histogram[size_t(v)];
            if (lo < 0 && sum > low) lo = v;
            if (sum >= high) {
                hi = v;
                break;
            }
        }
        lo = std::max(lo, 0);
    }
    // A nearly flat photo keeps its tone instead of having its noise stretched.
    if (hi - lo < 48) {
        // Widens the range around its middle: 100..110 becomes 81..129. Even against 0 or 255 at
        // least 24 levels remain, so the division below never has a zero divisor.
        const int mid = (lo + hi) / 2;
        lo = std::max(0, mid - 24), hi = std::min(255, mid + 24);
    }
    std::array<float, 256> curve{};
    for (int v = 0; v < 256; ++v) {
        const float t = std::clamp(float(v - lo) / float(hi - lo), 0.0f, 1.0f);
        // Mixes in 35 percent of the S-curve: t = 0.25 falls to about 0.217, darkening the
        // shadows, while light tones rise by the same measure and 0.5 stays put.
        curve[size_t(v)] = (t + 0.35f * (smooth(t) - t)) * 255.0f;
    }

    // The feathered border: a smooth rise over kFeatherShare of the shorter side from each edge.
    const float feather = std::max(1.0f, kFeatherShare * float(std::min(out.width, out.height)));
    auto rise = [feather](int i, int size) {
        // The distance from the pixel's centre to the nearer edge, 0.5 for both the first and the
        // last pixel, so the border fades equally on both sides.
        const float d = std::min(float(i) + 0.5f, float(size - i) - 0.5f);
        return smooth(std::clamp(d / feather, 0.0f, 1.0f));
    };
    std::vector<float> across(size_t(out.width));
    for (int x = 0; x < out.width; ++x) across[size_t(x)] = rise(x, out.width);

    inBands(pool, out.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float down = rise(y, out.height);
            const size_t row = size_t(y) * out.width;
            for (int x = 0; x < out.width; ++x) {
                const uint32_t v = argb[row + x];
                const float a = float(v >> 24) / 255.0f * down * across[size_t(x)];
                // Tone is stored multiplied by alpha so that the later sampling and blurring weigh
                // each pixel by how much it covers; render() divides the alpha out again.
                // Otherwise transparent surroundings would darken the photo's edge.
                out.planes[(row + x) * 2] = curve[luminance(v)] * a;
                out.planes[(row + x) * 2 + 1] = a;
            }
        }
    });
}

// Draws the prepared photo into a layer that covers just the part of the backdrop it can reach, in
// premultiplied ARGB. The output is emptied first, so each early return leaves an empty box, which
// appendLayer() reads as nothing to draw.
void render(const PreparedPhoto& photo, const Affine2& photoToBackdrop, int backdropWidth, int backdropHeight,
            const ScanLook& look, Layer& out, WorkerPool* pool) {
    out.box = {};
    out.pixels.clear();
    if (photo.width <= 0 || photo.height <= 0 || backdropWidth <= 0 || backdropHeight <= 0 || look.width <= 0 ||
        look.height <= 0 || look.sectorBox.empty() || photoToBackdrop.determinant() == 0)
        return;
    const float toLookX = float(look.width) / float(backdropWidth),
                toLookY = float(look.height) / float(backdropHeight);
    // Softening: a blur of a few pixels at the template's full size, none on a thumbnail.
    const int radius = int(std::lround(float(backdropWidth) / 720.0f));

    // The photo's quad in backdrop pixels, within the backdrop and the sector.
    const Vec2 corners[4] = {photoToBackdrop.apply({0, 0}), photoToBackdrop.apply({float(photo.width), 0}),
                             photoToBackdrop.apply({float(photo.width), float(photo.height)}),
                             photoToBackdrop.apply({0, float(photo.height)})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vec2& c : corners) {
        // Infinite or undefined corners have to be turned away here, before they are converted to
        // integer bounds.
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return;
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    const raster::PixelBox sectorBox{
        int(std::floor(float(look.sectorBox.x0) / toLookX)), int(std::floor(float(look.sectorBox.y0) / toLookY)),
        int(std::ceil(float(look.sectorBox.x1) / toLookX)), int(std::ceil(float(look.sectorBox.y1) / toLookY))};
    // The margin is twice the radius because two box passes, each reaching one radius, spread the
    // photo that far beyond its own outline.
    const raster::PixelBox quad{
        int(std::max(-1e6f, std::floor(minX))) - radius * 2, int(std::max(-1e6f, std::floor(minY))) - radius * 2,
        int(std::min(1e6f, std::ceil(maxX))) + radius * 2, int(std::min(1e6f, std::ceil(maxY))) + radius * 2};
    const raster::PixelBox box =
        quad.intersect(sectorBox).intersect(raster::PixelBox{0, 0, backdropWidth, backdropHeight});
    if (box.empty()) return;
    const int bw = box.width(), bh = box.height();

    // 1. Each row: the photo sampled (bilinear) at every backdrop pixel's centre, then softened
    // along the row by two box passes; pairs of (tone times alpha, alpha).
    const Affine2 toPhoto = photoToBackdrop.inverse();
    const int pw = photo.width, ph = photo.height;
    const float* planes = photo.planes.data();
    std::vector<float> across(size_t(bw) * bh * 2);
    inBands(pool, bh, [&](int y0, int y1) {
        // Each band has its own row buffers and writes its own rows of `across`, so bands running
        // together do not touch each other's data.
        std::vector<float> row(size_t(bw) * 2), spare(size_t(bw) * 2);
        for (int y = y0; y < y1; ++y) {
            // The pixel centre is mapped into the photo, then moved by half a pixel so that whole
            // numbers fall on photo pixel centres. One step to the right adds the inverse map's x
            // column, which saves a full transform per pixel.
            Vec2 p = toPhoto.apply({float(box.x0) + 0.5f, float(box.y0 + y) + 0.5f});
            p.x -= 0.5f, p.y -= 0.5f;
            float* out = radius > 0 ? row.data() : across.data() + size_t(y) * bw * 2;
            for (int x = 0; x < bw; ++x, p.x += toPhoto.a, p.y += toPhoto.b) {
                float* o = out + 2 * x;
                // Points up to one pixel outside still touch a photo pixel and are sampled. Put as
                // a negation, the test also rejects positions that are not a number.
                if (!(p.x > -1 && p.y > -1 && p.x < float(pw) && p.y < float(ph))) {
                    o[0] = o[1] = 0;
                    continue;
                }
                const int ix = int(p.x + 1) - 1, iy = int(p.y + 1) - 1;  // floor, for p > -1
                const float wx = p.x - float(ix), wy = p.y - float(iy);
                if (ix >= 0 && iy >= 0 && ix + 1 < pw && iy + 1 < ph) {
                    const float* t = planes + (size_t(iy) * pw + ix) * 2;
                    const float* u = t + size_t(pw) * 2;
                    for (int c = 0; c < 2; ++c) {
                        const float top = t[c] + (t[2 + c] - t[c]) * wx, bottom = u[c] + (u[2 + c] - u[c]) * wx;
                        o[c] = top + (bottom - top) * wy;
                    }
                    continue;
                }
                // On the photo's outermost pixels: what lies beyond counts as transparent.
                o[0] = o[1] = 0;
                // Taps outside add nothing, and the weights are not rescaled. At p.x = -0.5 beside
                // the photo's side, tone times alpha and alpha both drop to half, so the edge
                // turns more transparent but keeps its tone.
                const float w[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
                const int xs[4] = {ix, ix + 1, ix, ix + 1}, ys[4] = {iy, iy, iy + 1, iy + 1};
                for (int k = 0; k < 4; ++k) {
                    if (xs[k] < 0 || ys[k] < 0 || xs[k] >= pw || ys[k] >= ph) continue;
                    const float* t = planes + (size_t(ys[k]) * pw + xs[k]) * 2;
                    o[0] += w[k] * t[0];
                    o[1] += w[k] * t[1];
                }
            }
            if (radius == 0) continue;
            const float norm = 1.0f / float(2 * radius + 1);
            // A running sum: each step adds the pixel entering the window and drops the one
            // leaving, so the cost does not grow with the radius. Beyond the ends the outermost
            // pixel of the row is repeated.
            auto box1 = [&](const float* in, float* to) {
                auto at = [&](int x) { return in + 2 * std::clamp(x, 0, bw - 1); };
                float s0 = 0, s1 = 0;
                for (int i = -radius; i <= radius; ++i) s0 += at(i)[0], s1 += at(i)[1];
                for (int x = 0; x < bw; ++x) {
                    to[2 * x] = s0 * norm;
                    to[2 * x + 1] = s1 * norm;
                    const float *add = at(x + radius + 1), *drop = at(x - radius);
                    s0 += add[0] - drop[0];
                    s1 += add[1] - drop[1];
                }
            };
            box1(row.data(), spare.data());
            box1(spare.data(), across.data() + size_t(y) * bw * 2);
        }
    });

    // 2. Each row: softened down the columns (the two box passes as one triangle), then its tone
    // times the speckle through the ramp, its alpha times the sector.
    const int reach = 2 * radius;
    std::vector<float> weights(size_t(2 * reach + 1));
    {
        float total = 0;
        // Two box passes in a row equal one pass with triangular weights. For radius 1 they are 1,
        // 2, 3, 2, 1 over 9, just as two passes of three thirds give, so the blur is the same in
        // both directions.
        for (int i = -reach; i <= reach; ++i) total += weights[size_t(i + reach)] = float(reach + 1 - std::abs(i));
        for (float& w : weights) w /= total;
    }
    std::vector<int> lookColumn(static_cast<size_t>(bw));
    for (int x = 0; x < bw; ++x)
        lookColumn[size_t(x)] = std::min(look.width - 1, int((float(box.x0 + x) + 0.5f) * toLookX));
    out.box = box;
    out.pixels.assign(size_t(bw) * bh, 0);
    inBands(pool, bh, [&](int y0, int y1) {
        std::vector<float> soft(size_t(bw) * 2);
        for (int y = y0; y < y1; ++y) {
            if (reach == 0) {
                std::copy_n(across.data() + size_t(y) * bw * 2, size_t(bw) * 2, soft.data());
            } else {
                std::fill(soft.begin(), soft.end(), 0.0f);
                for (int i = -reach; i <= reach; ++i) {
                    // Reads rows beyond this band, up to `reach` above and below, so the first
                    // stage must have finished for the whole box before this one starts. At the
                    // box's edge the outermost row is repeated.
                    const float* in = across.data() + size_t(std::clamp(y + i, 0, bh - 1)) * bw * 2;
                    addScaled(soft.data(), in, weights[size_t(i + reach)], 2 * bw);
                }
            }
            const int ly = std::min(look.height - 1, int((float(box.y0 + y) + 0.5f) * toLookY));
            const uint8_t* grain = look.grain.data() + size_t(ly) * look.width;
            const uint8_t* sector = look.sector.data() + size_t(ly) * look.width;
            uint32_t* dst = out.pixels.data() + size_t(y) * bw;
            for (int x = 0; x < bw; ++x) {
                const int lx = lookColumn[size_t(x)];
                const uint32_t s = sector[lx];
                const float a = soft[2 * size_t(x) + 1];
                // An alpha up to 1/512 would round to 0 even in the full sector, so nothing
                // visible is lost, and the division below is spared tiny divisors. Skipped pixels
                // keep the transparent 0 they were filled with.
                if (s == 0 || a <= 1.0f / 512) continue;
                const float tone = soft[2 * size_t(x)] / a;
                // Grain 128 leaves the tone alone, darker grain lowers it and brighter grain
                // raises it, by at most kGrainStrength as a share of the tone. The result can
                // leave 0..255, so it is clamped before it indexes the ramp.
                const float g = 1.0f + kGrainStrength * (float(grain[lx]) / 128.0f - 1.0f);
                const int v = std::clamp(int(tone * g + 0.5f), 0, 255);
                const uint32_t c = look.ramp[size_t(v)];
                const uint32_t alpha = uint32_t(std::min(a, 1.0f) * float(s) + 0.5f);
                if (alpha == 0) continue;
                auto pm = [alpha](uint32_t ch) {
                    // Multiplies and divides by 255 with rounding but without a division: 200 at
                    // alpha 128 gives 25728, then 25828 >> 8 = 100, where the exact value is
                    // 100.4.
                    const uint32_t t = ch * alpha + 128;
                    return (t + (t >> 8)) >> 8;
                };
                dst[x] = alpha << 24 | pm((c >> 16) & 255) << 16 | pm((c >> 8) & 255) << 8 | pm(c & 255);
            }
        }
    });
}

// Returns false, with `ops` untouched, when the photo has no pixels or no image drawn so far
// carries a look. True means the photo was dealt with, even if no draw was added because it misses
// the sector.
bool appendLayer(State& state, const DrawOp& photo, std::vector<DrawOp>& ops, WorkerPool* pool) {
    if (!photo.source.argb || photo.source.width <= 0 || photo.source.height <= 0) return false;
    const DrawOp* backdrop = nullptr;
    std::shared_ptr<const ScanLook> look;
    // Searches from the newest draw backwards, so of several backdrops the topmost one below the
    // photo counts. The pointer leads into `ops` and must not be used after the push_back at the
    // end, which may move the elements.
    for (auto it = ops.rbegin(); it != ops.rend() && !look; ++it)
        if (it->kind == DrawOp::Kind::Image && it->source.picture && (look = ScanLook::of(it->source.picture)))
            backdrop = &*it;
    if (!backdrop) return false;

    const int pw = photo.source.width, ph = photo.source.height;
    // A version of 0 cannot show whether the pixels changed, so such a photo is prepared on each
    // call. Clearing the look below then forces the layer to be rendered too, since it can no
    // longer equal the one found.
    if (state.photoPixels != photo.source.argb || state.photoVersion != photo.source.version || !photo.source.version) {
        prepare(photo.source.argb, pw, ph, state.photo, pool);
        state.photoPixels = photo.source.argb;
        state.photoVersion = photo.source.version;
        state.look = nullptr;  // the layer follows
    }
    // The layer is made at the backdrop's resolution where the frame shows it that large (the saved
    // picture) and coarser where the frame shows it smaller (the screen), a little above what the
    // frame shows, so moving the photo on screen does not redo the full-size layer every frame.
    const int fullWidth = backdrop->source.width, fullHeight = backdrop->source.height;
    const float shown = std::sqrt(std::fabs(backdrop->sourceToFrame.determinant()));
    // A backdrop 2000 pixels wide shown at half size gets a share of 0.625 and a layer grid 1250
    // wide. The share never exceeds the full size nor falls below an eighth.
    const float share = std::isfinite(shown) ? std::clamp(shown * 1.25f, 0.125f, 1.0f) : 1.0f;
    const int bw = std::max(1, int(std::ceil(float(fullWidth) * share)));
    const int bh = std::max(1, int(std::ceil(float(fullHeight) * share)));
    // Taken from the rounded sizes, not from `share`, so the grid spans the backdrop exactly on
    // both axes.
    const float sx = float(bw) / float(fullWidth), sy = float(bh) / float(fullHeight);
    // Read from right to left: photo pixel to frame, back to backdrop pixel, then down to the
    // layer's coarser grid.
    const Affine2 m = Affine2{sx, 0, 0, sy, 0, 0} * backdrop->sourceToFrame.inverse() * photo.sourceToFrame;
    const std::array<float, 6> map{m.a, m.b, m.c, m.d, m.tx, m.ty};
    if (state.look != look.get() || state.map != map || state.backdropWidth != bw || state.backdropHeight != bh) {
        render(state.photo, m, bw, bh, *look, state.layer, pool);
        static std::atomic<uint64_t> versions{uint64_t(1) << 60};
        // A new render may land in the same memory, so the address alone would not show that the
        // pixels changed. The counter is shared by all states, so no two renders get the same
        // number.
        state.layerVersion = versions.fetch_add(1, std::memory_order_relaxed);
        state.look = look.get();
        state.map = map;
        state.backdropWidth = bw;
        state.backdropHeight = bh;
    }
    if (state.layer.box.empty()) return true;  // nothing of the photo in the sector

    DrawOp op;
    op.kind = DrawOp::Kind::Image;
    // The draw points into the state's own pixels: the state has to outlive it, and must not be
    // rendered again before it has been drawn.
    op.source.argb = state.layer.pixels.data();
    op.source.width = state.layer.box.width();
    op.source.height = state.layer.box.height();
    op.source.strideBytes = op.source.width * 4;
    op.source.version = state.layerVersion;
    op.sourceRect = {0, 0, float(op.source.width), float(op.source.height)};
    // The way back from layer to frame: shift by the box's corner, enlarge to full backdrop
    // pixels, then follow the backdrop. With sx = 0.625 and a box starting at 100, the layer's
    // left edge lands on backdrop column 160.
    op.sourceToFrame = backdrop->sourceToFrame * Affine2{1 / sx, 0, 0, 1 / sy, 0, 0} *
                       Affine2{1, 0, 0, 1, float(state.layer.box.x0), float(state.layer.box.y0)};
    op.filter = FilterMode::Bilinear;
    op.wrap = WrapMode::Clamp;
    op.tint = photo.tint;
    op.blend = BlendMode::Over;
    op.clip = photo.clip;
    ops.push_back(std::move(op));
    return true;
}

}  // namespace scan
}  // namespace gz
