/*
 * Keeps two copies of a picture: a straight-alpha store with rows from the bottom, which callers
 * write, and a premultiplied one with rows from the top, which drawing reads. Writes go through
 * own(), which copies the store first if share() has handed it out. apply() then converts the
 * written pixels, takes a new version and records the rectangle, from which changedSince()
 * answers. PNG decoding fills a buffer and hands it to adopt(), and large stores of destroyed
 * pictures are kept for createForOverwrite().
 */
#include "platform/render/Picture.h"


#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/Redraw.h"
#include "platform/render/PngCodec.h"

namespace gz {
namespace {

// Shared by all pictures so that a version names one picture's pixels at one moment, even when a
// new picture's buffers land where a freed one's were.
std::atomic<uint64_t> nextVersion{1};

// At 4 bytes a pixel this bounds a decoded store to 400 MB.
constexpr uint64_t kMaxDecodePixels = 100'000'000;

// The pixel store of the latest large picture destroyed, for the next createForOverwrite(); one
// store at most, so what is kept stays bounded.
constexpr size_t kSpareMinBytes = size_t(1) << 20, kSpareMaxBytes = size_t(64) << 20;
// Guards spareStore; both users hold it just for the test or swap, not while memory is filled.
std::mutex spareMutex;
std::vector<uint8_t> spareStore;

// Chosen by measurement on a 1620 x 2880 composition frame (magnified speckle and photo, dark
// surround), rows filtered with Up: libdeflate's level 5 takes about 95 ms for a file 2.6% smaller
// than zlib's level 3 gave in 140 ms; levels 6 to 8 cost more and come out no smaller, level 2 is a
// third faster and 1% larger. Paeth saves nothing at a quarter more time; choosing the filter per row
// saves 2.5% at two and a half times the cost.
constexpr int kDefaultPngLevel = 5;

// round(c * a / 255) without a division.
inline uint32_t mulDiv255(uint32_t c, uint32_t a) {
    // For c = 200 and a = 128: t = 25728, t >> 8 = 100, and 25828 >> 8 gives 100, the rounded
    // value of 100.39.
    uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

// Straight RGBA bytes to premultiplied a8r8g8b8: red and blue share one multiply in two 16-bit
// lanes (no carry crosses a lane); alpha 255 keeps the channels exactly.
inline uint32_t premultiplyPixel(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    // Leaves red in the low byte and alpha in the high one on either byte order, as the masks
    // below expect.
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    const uint32_t a = v >> 24;
    uint32_t rb = (v & 0x00ff00ffu) * a + 0x00800080u;  // blue << 16 | red
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    const uint32_t g = mulDiv255((v >> 8) & 0xff, a);
    // The lanes come out swapped: red sits in the low half of rb and moves up to bit 16, while
    // blue moves down from there.
    return a << 24 | (rb & 0xff) << 16 | g << 8 | rb >> 16;
}

// The vector loop takes whole groups of four and the scalar loop the rest, so 10 pixels are two
// groups and 2 singles. Without SSE2 the scalar loop does them all. Both round alike, so a pixel's
// result does not depend on its place in the row.
void premultiplyRow(const uint8_t* src, uint32_t* dst, size_t count) {
    size_t x = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: c * a rounded by (t + (t >> 8)) >> 8, alpha multiplied
    // by 255 to stay itself, then red and blue swapped into a8r8g8b8's little-endian byte order.
    const __m128i zero = _mm_setzero_si128();
    const __m128i rgbLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alpha255 = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i half = _mm_set1_epi16(128);
    auto scale = [&](__m128i c) {
        // Copies each pixel's alpha, lane 3, into all four of its lanes; the next line puts 255 in
        // the alpha lane so that alpha is multiplied by 255 and divided back to itself.
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xff), 0xff);
        a = _mm_or_si128(_mm_and_si128(a, rgbLanes), alpha255);
        // Nothing overflows an unsigned 16-bit lane: 255 * 255 + 128 is 65153, and adding its high
        // byte, 254, makes 65407, which shifts down to 255.
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, a), half);
        t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        constexpr int kSwapRedBlue = _MM_SHUFFLE(3, 0, 1, 2);
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, kSwapRedBlue), kSwapRedBlue);
    };
    for (; x + 4 <= count; x += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x * 4));
        __m128i lo = scale(_mm_unpacklo_epi8(v, zero)), hi = scale(_mm_unpackhi_epi8(v, zero));
        // The lanes already lie in 0..255, so the saturating pack just narrows them.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < count; ++x) dst[x] = premultiplyPixel(src + x * 4);
}

// Brings a coordinate into 0..size - 1. With size 4, Repeat turns -1 into 3 and 5 into 1, while
// Clamp gives 0 and 3. Size must be above 0, or the remainder divides by zero; the callers return
// early for pictures without pixels.
inline int clampIndex(int v, int size, WrapMode wrap) {
    if (v >= 0 && v < size) return v;
    if (wrap == WrapMode::Repeat) {
        int m = v % size;
        // The C++ remainder takes the sign of v, so negative results need one more size added.
        return m < 0 ? m + size : m;
    }
    return v < 0 ? 0 : size - 1;
}

}  // namespace

PixelRect PixelRect::united(const PixelRect& o) const {
    // Empty sides are dropped first, since their corner would otherwise stretch the result towards
    // a place that holds no pixels.
    if (o.empty()) return *this;
    if (empty()) return o;
    const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    return {x0, y0, std::max(xMax(), o.xMax()) - x0, std::max(yMax(), o.yMax()) - y0};
}

PixelRect PixelRect::intersected(const PixelRect& o) const {
    const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const int x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
    // Rectangles that merely touch share no pixel: x 0 to 4 and x 4 to 8 give x0 = x1 = 4, and the
    // result is the default empty rectangle.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Negative sides become 0 and the store starts zeroed. The store's size is computed from width_,
// height_ and format_, so those members must stay declared before pixels_.
Picture::Picture(int width, int height, PixelFormat format, bool mipmaps)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format), mipmaps_(mipmaps),
      pixels_(std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 0)) {}

// Checks nothing itself; adopt() has already matched the buffer to the size.
Picture::Picture(int width, int height, PixelFormat format, bool mipmaps, std::vector<uint8_t>&& pixels)
    : width_(width), height_(height), format_(format), mipmaps_(mipmaps),
      pixels_(std::make_shared<std::vector<uint8_t>>(std::move(pixels))) {}

Ref<Picture> Picture::create(int width, int height, PixelFormat format, bool mipmaps) {
    return Resources::create<Picture>(width, height, format, mipmaps);
}

Ref<Picture> Picture::adopt(int width, int height, PixelFormat format, std::vector<uint8_t>&& pixels, bool mipmaps) {
    // Negative sides are refused before the cast to size_t, which would turn them into huge
    // numbers.
    if (width < 0 || height < 0 ||
        pixels.size() != static_cast<size_t>(width) * height * gz::bytesPerPixel(format))
        return nullptr;
    return Resources::create<Picture>(width, height, format, mipmaps, std::move(pixels));
}

// Takes the spare store when its capacity suffices, otherwise allocates. Negative sides count as 0
// bytes here and are then refused by adopt(), so the result can be null.
Ref<Picture> Picture::createForOverwrite(int width, int height, PixelFormat format) {
    const size_t bytes = static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * gz::bytesPerPixel(format);
    std::vector<uint8_t> pixels;
    {
        std::lock_guard<std::mutex> lock(spareMutex);
        if (spareStore.capacity() >= bytes && bytes >= kSpareMinBytes) pixels.swap(spareStore);
    }
    // resize() zeroes only what lies beyond the vector's present size, so a reused store keeps old
    // pixels and does not reallocate; a fresh one comes out zeroed.
    pixels.resize(bytes);
    return adopt(width, height, format, std::move(pixels));
}

// Gives the store for writing, with the picture as its sole owner. While a share() is held, the
// first write copies the store and the holder keeps the old one; later writes find a count of 1
// and copy nothing. A pointer taken from pixels_ before this call may therefore point at the old
// store.
std::vector<uint8_t>& Picture::own() {
    if (pixels_.use_count() > 1) {
        pixels_ = std::make_shared<std::vector<uint8_t>>(*pixels_);
    } else {
        // The last reader elsewhere has let go: what it read happened before the writes that follow.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *pixels_;
}

// Offers the store as the spare only when no share() still reads it and its capacity lies between
// 1 MiB and 64 MiB. The sides are left as they were, which is why other methods test for an empty
// store as well as for zero sides.
void Picture::onDestroyResource() {
    if (pixels_.use_count() == 1 && pixels_->capacity() >= kSpareMinBytes && pixels_->capacity() <= kSpareMaxBytes) {
        std::lock_guard<std::mutex> lock(spareMutex);
        spareStore.swap(*pixels_);
    }
    // After the swap pixels_ holds the former spare, which is freed here, outside the lock. A new
    // empty vector keeps the pointer from being null.
    pixels_ = std::make_shared<std::vector<uint8_t>>();
    // Swapping with a temporary gives the memory back, which clear() would not do.
    std::vector<uint32_t>().swap(premul_);
    applied_.clear();
}

std::span<uint8_t> Picture::rowMutable(int y) {
    // The range is tested before own(), so a row out of range does not cause a copy of a shared
    // store.
    if (y < 0 || y >= height_ || pixels_->empty()) return {};
    return {own().data() + static_cast<size_t>(y) * rowBytes(), rowBytes()};
}

std::span<const uint8_t> Picture::row(int y) const {
    if (y < 0 || y >= height_ || pixels_->empty()) return {};
    return {pixels_->data() + static_cast<size_t>(y) * rowBytes(), rowBytes()};
}

Color32 Picture::getPixel32(int x, int y) const {
    if (width_ == 0 || height_ == 0 || pixels_->empty()) return {};
    x = clampIndex(x, width_, wrap);
    y = clampIndex(y, height_, wrap);
    // Index in pixels, not bytes; the formats below multiply it by their bytes per pixel.
    size_t i = static_cast<size_t>(y) * width_ + x;
    if (format_ == PixelFormat::A8) return {255, 255, 255, (*pixels_)[i]};
    if (format_ == PixelFormat::RGB8) {
        const uint8_t* p = pixels_->data() + i * 3;
        return {p[0], p[1], p[2], 255};
    }
    const uint8_t* p = pixels_->data() + i * 4;
    return {p[0], p[1], p[2], p[3]};
}

Color Picture::getPixel(int x, int y) const { return getPixel32(x, y).toColor(); }

void Picture::setPixel32(int x, int y, const Color32& c) {
    if (width_ == 0 || height_ == 0 || pixels_->empty()) return;
    x = clampIndex(x, width_, wrap);
    y = clampIndex(y, height_, wrap);
    size_t i = static_cast<size_t>(y) * width_ + x;
    if (format_ == PixelFormat::A8) {
        // own() is called on each write rather than kept, since a share() between two writes calls
        // for a new copy.
        own()[i] = c.a;
        return;
    }
    if (format_ == PixelFormat::RGB8) {
        uint8_t* p = own().data() + i * 3;
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
        return;
    }
    uint8_t* p = own().data() + i * 4;
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

void Picture::setPixel(int x, int y, const Color& c) { setPixel32(x, y, Color32::from(c)); }

std::vector<Color32> Picture::getPixels32() const {
    size_t n = static_cast<size_t>(width_) * height_;
    std::vector<Color32> out(n);
    // A destroyed picture still returns width x height entries, left at their default value.
    if (pixels_->empty()) return out;
    const uint8_t* p = pixels_->data();
    if (format_ == PixelFormat::A8) {
        for (size_t i = 0; i < n; ++i) out[i] = {255, 255, 255, p[i]};
    } else if (format_ == PixelFormat::RGB8) {
        for (size_t i = 0; i < n; ++i, p += 3) out[i] = {p[0], p[1], p[2], 255};
    } else {
        for (size_t i = 0; i < n; ++i, p += 4) out[i] = {p[0], p[1], p[2], p[3]};
    }
    return out;
}

std::vector<Color> Picture::getPixels() const {
    std::vector<Color32> bytes = getPixels32();
    std::vector<Color> out(bytes.size());
    std::transform(bytes.begin(), bytes.end(), out.begin(), [](const Color32& c) { return c.toColor(); });
    return out;
}

void Picture::setPixels32(std::span<const Color32> pixels) {
    size_t n = static_cast<size_t>(width_) * height_;
    // The count must match exactly; this and the empty test come before own(), so a refused call
    // neither writes nor copies.
    if (pixels.size() != n) {
        Log::line("Picture.setPixels: " + std::to_string(pixels.size()) + " pixels given, " + std::to_string(width_) +
                  " x " + std::to_string(height_) + " expected");
        return;
    }
    if (pixels_->empty()) return;
    uint8_t* p = own().data();
    if (format_ == PixelFormat::A8) {
        for (const Color32& c : pixels) *p++ = c.a;
    } else if (format_ == PixelFormat::RGB8) {
        for (const Color32& c : pixels) *p++ = c.r, *p++ = c.g, *p++ = c.b;
    } else {
        for (const Color32& c : pixels) *p++ = c.r, *p++ = c.g, *p++ = c.b, *p++ = c.a;
    }
}

void Picture::setPixels(std::span<const Color> pixels) {
    std::vector<Color32> bytes(pixels.size());
    std::transform(pixels.begin(), pixels.end(), bytes.begin(), [](const Color& c) { return Color32::from(c); });
    setPixels32(bytes);
}

// Converts the whole picture and sets the size of the premultiplied copy, which partial applies
// rely on. The conversion comes before the record, so a new version stands for pixels already
// converted.
void Picture::apply() {
    premul_.resize(pixels_->empty() ? 0 : static_cast<size_t>(width_) * height_);
    premultiplyRect(bounds());
    recordApply(bounds());
}

void Picture::apply(const PixelRect& rect) {
    // Clipping keeps the pointer arithmetic in premultiplyRect() inside both buffers, which it
    // does not check itself.
    const PixelRect clipped = rect.intersected(bounds());
    if (clipped.empty()) return;
    // With no premultiplied copy yet, converting one rectangle would leave the rest undefined, so
    // the first apply covers everything.
    if (premul_.empty()) {
        apply();
        return;
    }
    premultiplyRect(clipped);
    recordApply(clipped);
}

void Picture::premultiplyRect(const PixelRect& rect) {
    if (premul_.empty() || rect.empty()) return;
    const size_t w = static_cast<size_t>(width_), count = static_cast<size_t>(rect.width);
    const size_t bpp = static_cast<size_t>(bytesPerPixel());
    for (int y = rect.y; y < rect.yMax(); ++y) {
        // The two stores run in opposite vertical order: in a picture 4 high, row 0 of the pixels
        // becomes row 3 here.
        uint32_t* dst = premul_.data() + static_cast<size_t>(height_ - 1 - y) * w + rect.x;
        const uint8_t* src = pixels_->data() + (static_cast<size_t>(y) * w + rect.x) * bpp;
        switch (format_) {
            case PixelFormat::RGBA8: premultiplyRow(src, dst, count); break;
            case PixelFormat::RGB8:
                for (size_t x = 0; x < count; ++x, src += 3)
                    dst[x] = 0xff000000u | uint32_t(src[0]) << 16 | uint32_t(src[1]) << 8 | src[2];
                break;
            case PixelFormat::A8:
                // Repeats the value in all four bytes, so 0x80 becomes 0x80808080: white at that
                // alpha, premultiplied.
                for (size_t x = 0; x < count; ++x) dst[x] = uint32_t(src[x]) * 0x01010101u;
                break;
        }
    }
}

// Appends one step from the old version to the new. version_ changes nowhere else, so each entry
// starts where the one before it ended, and changedSince() can rely on a record without gaps.
void Picture::recordApply(const PixelRect& rect) {
    const uint64_t from = version_;
    // Relaxed order is enough, as the counter has to give unique, growing numbers and does not
    // publish any pixels.
    version_ = nextVersion.fetch_add(1, std::memory_order_relaxed);
    redraw::mark();
    // A whole apply covers all earlier rectangles, so they can go.
    if (rect == bounds()) applied_.clear();
    // A full record folds its two oldest applies into one: a reader from long ago still learns a
    // rectangle (a little larger) instead of the whole picture, as after a long brush stroke.
    if (applied_.size() == kAppliedKept) {
        // Folding 5 to 9 and 9 to 12 gives 5 to 12 with the union of both rectangles, so the chain
        // stays unbroken.
        applied_[1] = {applied_[0].from, applied_[1].to, applied_[0].rect.united(applied_[1].rect)};
        applied_.erase(applied_.begin());
    }
    applied_.push_back({from, version_, rect});
}

// With applies 5 to 9, 9 to 12 and 12 to 20 on record, version 9 gets the union of the last two,
// version 20 gets nothing, and version 4, older than the record, gets the whole picture.
PixelRect Picture::changedSince(uint64_t version) const {
    if (version == version_) return {};
    if (applied_.empty() || version > version_ || version < applied_.front().from) return bounds();
    PixelRect changed;
    for (const Applied& a : applied_)
        if (a.to > version) changed = changed.united(a.rect);
    return changed;
}

// Reads the image from its last row up, to fill the bottom-up store in order. The stride is in
// bytes and may exceed the row's pixels. RGB8 drops alpha after the division, and A8 keeps nothing
// else.
void Picture::setFromPremultiplied(const uint32_t* argb, int strideBytes) {
    if (!argb || pixels_->empty()) return;
    const bool rgba = format_ == PixelFormat::RGBA8, alphaOnly = format_ == PixelFormat::A8;
    uint8_t* p = own().data();
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(argb) +
                                                      static_cast<size_t>(height_ - 1 - y) * strideBytes);
        for (int x = 0; x < width_; ++x) {
            uint32_t v = row[x];
            if (alphaOnly) {
                *p++ = uint8_t(v >> 24);
                continue;
            }
            uint32_t a = v >> 24, r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
            if (a != 255) {
                // Undoes the premultiplication with rounding: c = 64 at a = 128 gives (16320 + 64)
                // / 128 = 128. Alpha 0 has no colour to recover and gives 0; the limit of 255
                // catches channels larger than their alpha.
                auto un = [a](uint32_t c) { return a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0u; };
                r = un(r), g = un(g), b = un(b);
            }
            *p++ = uint8_t(r), *p++ = uint8_t(g), *p++ = uint8_t(b);
            if (rgba) *p++ = uint8_t(a);
        }
    }
    // The premultiplied copy is rebuilt from the rounded straight colours, not copied from the
    // input.
    apply();
}

Ref<Picture> Picture::decodePng(std::span<const uint8_t> bytes, std::string* error, bool keepRgb) {
    // An empty optional lets the file's alpha decide the format; without keepRgb the result is
    // RGBA8 even for opaque files.
    return decodePngInto(bytes, keepRgb ? std::optional<PixelFormat>() : PixelFormat::RGBA8, error);
}

Ref<Picture> Picture::decodePngAs(std::span<const uint8_t> bytes, PixelFormat format, std::string* error) {
    return decodePngInto(bytes, format, error);
}

Ref<Picture> Picture::decodePngInto(std::span<const uint8_t> bytes, std::optional<PixelFormat> format,
                                    std::string* error) {
    // Writes the reason only if the caller gave a place for it; on success that string is left
    // untouched.
    auto fail = [error](std::string reason) -> Ref<Picture> {
        if (error) *error = std::move(reason);
        return nullptr;
    };
    PngReader reader(bytes);
    // The size a header claims is refused first, whatever else is wrong with the file; two 32-bit
    // sides multiply without wrapping in 64 unsigned bits.
    if (uint64_t(reader.width()) * reader.height() > kMaxDecodePixels)
        return fail("image too large: " + std::to_string(reader.width()) + " x " + std::to_string(reader.height()));
    if (!reader.ok()) return fail(reader.error());
    const PixelFormat f = format ? *format : reader.hasAlpha() ? PixelFormat::RGBA8 : PixelFormat::RGB8;
    const int w = int(reader.width()), h = int(reader.height());
    const size_t rowBytes = size_t(w) * gz::bytesPerPixel(f);
    // Allocated only after the size limit and the header check have passed. A row that fails later
    // drops the whole buffer, so no half-decoded picture gets out.
    std::vector<uint8_t> pixels(rowBytes * h);
    // PNG rows come from the top; each lands in its place in our bottom-up store.
    for (int y = h - 1; y >= 0; --y)
        if (!reader.readRow(pixels.data() + size_t(y) * rowBytes, f)) return fail(reader.error());
    return adopt(w, h, f, std::move(pixels));
}

std::vector<uint8_t> Picture::encodePng(int compressionLevel, int threads) const {
    if (width_ <= 0 || height_ <= 0 || pixels_->empty()) return {};
    // Negative levels become 5, 0 becomes 1 and 20 becomes 12.
    const int level = compressionLevel < 0 ? kDefaultPngLevel : std::clamp(compressionLevel, 1, 12);
    std::vector<uint8_t> png = gz::encodePng(*pixels_, width_, height_, format_, true, level, threads);
    if (png.empty()) Log::engine("PNG encoding failed: out of memory");
    return png;
}

}  // namespace gz
