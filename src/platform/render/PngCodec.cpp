#include "platform/render/PngCodec.h"

#include <libdeflate.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/render/StreamInflater.h"

namespace gz {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint32_t kMaxDimension = 0x7fffffffu;  // the format's own limit
// The image data goes in as few chunks as the format allows, so that a reader inflating it in one
// call finds it in one piece.
constexpr size_t kIdatChunkBytes = size_t(1) << 30;

uint32_t readBe32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

int channelsOf(uint8_t colorType) {
    switch (colorType) {
        case 0: return 1;
        case 2: return 3;
        case 3: return 1;
        case 4: return 2;
        case 6: return 4;
        default: return 0;
    }
}

bool validDepth(uint8_t colorType, uint8_t depth) {
    switch (colorType) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

inline uint8_t luma(uint32_t r, uint32_t g, uint32_t b) { return uint8_t((299 * r + 587 * g + 114 * b + 500) / 1000); }

inline uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

#if defined(__SSE2__)
// Sub, Average and Paeth of 3- and 4-byte pixels, a pixel at a time in 16-bit lanes: each pixel
// needs the one before it, so the lanes hold one pixel's channels and the loop carries the left
// pixel in a register. The results are the scalar ones, byte for byte.
inline __m128i widen(uint32_t bytes) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bytes)), _mm_setzero_si128()); }
inline uint32_t narrow(__m128i v) { return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v))); }
inline __m128i absolute16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// The predictor of one pixel from its left, above and upper-left neighbours.
template <int Filter>
inline __m128i predict(__m128i left, __m128i above, __m128i corner) {
    if constexpr (Filter == 1) {
        return left;
    } else if constexpr (Filter == 3) {
        return _mm_srli_epi16(_mm_add_epi16(left, above), 1);
    } else {
        // p = left + above - corner; the distances to each of the three, and the nearest with ties
        // going to left, then above.
        const __m128i toLeft = _mm_sub_epi16(above, corner), toAbove = _mm_sub_epi16(left, corner);
        const __m128i pa = absolute16(toLeft), pb = absolute16(toAbove);
        const __m128i pc = absolute16(_mm_add_epi16(toLeft, toAbove));
        const __m128i smallest = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
        const __m128i pickAbove = _mm_cmpeq_epi16(pb, smallest), pickLeft = _mm_cmpeq_epi16(pa, smallest);
        const __m128i notLeft = _mm_or_si128(_mm_and_si128(pickAbove, above), _mm_andnot_si128(pickAbove, corner));
        return _mm_or_si128(_mm_and_si128(pickLeft, left), _mm_andnot_si128(pickLeft, notLeft));
    }
}

// A pixel's bytes at offset i of a row of n bytes, widened to 16-bit lanes: four bytes read at once
// where the row has them (the fourth lane is then the next pixel's and goes unused), else a copy.
template <size_t Bpp>
inline __m128i loadPixel(const uint8_t* row, size_t i, size_t n) {
    uint32_t v = 0;
    if (i + 4 <= n) std::memcpy(&v, row + i, 4);
    else std::memcpy(&v, row + i, Bpp);
    return widen(v);
}

template <size_t Bpp>
inline void storePixel(uint8_t* p, __m128i v) {
    const uint32_t bytes = narrow(v);
    std::memcpy(p, &bytes, Bpp);
}

template <size_t Bpp, int Filter>
void unfilterPixels(uint8_t* cur, const uint8_t* up, size_t n) {
    const __m128i low = _mm_set1_epi16(0xff);
    __m128i left = _mm_setzero_si128(), corner = _mm_setzero_si128();
    for (size_t i = 0; i < n; i += Bpp) {
        const __m128i above = loadPixel<Bpp>(up, i, n);
        left = _mm_and_si128(_mm_add_epi16(loadPixel<Bpp>(cur, i, n), predict<Filter>(left, above, corner)), low);
        corner = above;
        storePixel<Bpp>(cur + i, left);
    }
}

// Two rows of the same filter at once, the lower half of the lanes on the first row's pixel k, the
// upper half on the second row's pixel k - 1, whose neighbours above are the first row's results
// of the step before: the two chains of dependent pixels run side by side. (The second row's pixel
// before its first comes out zero, as its left neighbour must.)
template <size_t Bpp, int Filter>
void unfilterPixelPair(uint8_t* first, uint8_t* second, const uint8_t* up, size_t n) {
    const __m128i low = _mm_set1_epi16(0xff);
    __m128i result = _mm_setzero_si128(), above = _mm_setzero_si128();
    for (size_t i = 0; i <= n; i += Bpp) {
        const bool inFirst = i < n, inSecond = i > 0;
        const __m128i corner = above;
        above = _mm_unpacklo_epi64(inFirst ? loadPixel<Bpp>(up, i, n) : _mm_setzero_si128(), result);
        const __m128i raw = _mm_unpacklo_epi64(inFirst ? loadPixel<Bpp>(first, i, n) : _mm_setzero_si128(),
                                               inSecond ? loadPixel<Bpp>(second, i - Bpp, n) : _mm_setzero_si128());
        result = _mm_and_si128(_mm_add_epi16(raw, predict<Filter>(result, above, corner)), low);
        if (inFirst) storePixel<Bpp>(first + i, result);
        if (inSecond) storePixel<Bpp>(second + i - Bpp, _mm_unpackhi_epi64(result, result));
    }
}

// Four rows of the same filter at once, the pair above stretched over two registers: the first
// holds rows 0 and 1 at pixels k and k - 1, the second rows 2 and 3 at pixels k - 2 and k - 3, each
// lower half finding its neighbours above in the upper half of the register before it. Two
// independent chains of dependent pixels per step, so the processor overlaps them.
template <size_t Bpp, int Filter>
void unfilterPixelQuad(uint8_t* const rows[4], const uint8_t* up, size_t n) {
    const __m128i low = _mm_set1_epi16(0xff), zero = _mm_setzero_si128();
    __m128i first = zero, second = zero, firstAbove = zero, secondAbove = zero;
    const size_t pixels = n / Bpp;
    auto load = [n](const uint8_t* row, size_t pixel, size_t k) {
        return pixel <= k && k - pixel < n / Bpp ? loadPixel<Bpp>(row, (k - pixel) * Bpp, n) : _mm_setzero_si128();
    };
    for (size_t k = 0; k < pixels + 3; ++k) {
        const __m128i firstCorner = firstAbove, secondCorner = secondAbove;
        firstAbove = _mm_unpacklo_epi64(k < pixels ? loadPixel<Bpp>(up, k * Bpp, n) : zero, first);
        secondAbove = _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(first), _mm_castsi128_pd(second), 1));
        const __m128i firstRaw = _mm_unpacklo_epi64(load(rows[0], 0, k), load(rows[1], 1, k));
        const __m128i secondRaw = _mm_unpacklo_epi64(load(rows[2], 2, k), load(rows[3], 3, k));
        first = _mm_and_si128(_mm_add_epi16(firstRaw, predict<Filter>(first, firstAbove, firstCorner)), low);
        second = _mm_and_si128(_mm_add_epi16(secondRaw, predict<Filter>(second, secondAbove, secondCorner)), low);
        if (k < pixels) storePixel<Bpp>(rows[0] + k * Bpp, first);
        if (k >= 1 && k - 1 < pixels) storePixel<Bpp>(rows[1] + (k - 1) * Bpp, _mm_unpackhi_epi64(first, first));
        if (k >= 2 && k - 2 < pixels) storePixel<Bpp>(rows[2] + (k - 2) * Bpp, second);
        if (k >= 3) storePixel<Bpp>(rows[3] + (k - 3) * Bpp, _mm_unpackhi_epi64(second, second));
    }
}

// False where the scalar loop stays: other pixel sizes, and the first row (nothing above).
bool unfilterPixels(uint8_t filter, uint8_t* cur, const uint8_t* up, size_t n, size_t bpp) {
    if (!up || (bpp != 3 && bpp != 4) || n % bpp != 0) return false;
    switch (filter * 8 + bpp) {
        case 1 * 8 + 3: unfilterPixels<3, 1>(cur, up, n); return true;
        case 1 * 8 + 4: unfilterPixels<4, 1>(cur, up, n); return true;
        case 3 * 8 + 3: unfilterPixels<3, 3>(cur, up, n); return true;
        case 3 * 8 + 4: unfilterPixels<4, 3>(cur, up, n); return true;
        case 4 * 8 + 3: unfilterPixels<3, 4>(cur, up, n); return true;
        case 4 * 8 + 4: unfilterPixels<4, 4>(cur, up, n); return true;
        default: return false;
    }
}

// Four rows at once when they share the filter (Sub, Average or Paeth); false otherwise.
bool unfilterPixelQuad(uint8_t filter, uint8_t* const rows[4], const uint8_t* up, size_t n, size_t bpp) {
    if (!up || (bpp != 3 && bpp != 4) || n % bpp != 0) return false;
    switch (filter * 8 + bpp) {
        case 1 * 8 + 3: unfilterPixelQuad<3, 1>(rows, up, n); return true;
        case 1 * 8 + 4: unfilterPixelQuad<4, 1>(rows, up, n); return true;
        case 3 * 8 + 3: unfilterPixelQuad<3, 3>(rows, up, n); return true;
        case 3 * 8 + 4: unfilterPixelQuad<4, 3>(rows, up, n); return true;
        case 4 * 8 + 3: unfilterPixelQuad<3, 4>(rows, up, n); return true;
        case 4 * 8 + 4: unfilterPixelQuad<4, 4>(rows, up, n); return true;
        default: return false;
    }
}

// Both rows at once when they share the filter (Sub, Average or Paeth); false otherwise.
bool unfilterPixelPair(uint8_t filter, uint8_t* first, uint8_t* second, const uint8_t* up, size_t n, size_t bpp) {
    if (!up || (bpp != 3 && bpp != 4) || n % bpp != 0) return false;
    switch (filter * 8 + bpp) {
        case 1 * 8 + 3: unfilterPixelPair<3, 1>(first, second, up, n); return true;
        case 1 * 8 + 4: unfilterPixelPair<4, 1>(first, second, up, n); return true;
        case 3 * 8 + 3: unfilterPixelPair<3, 3>(first, second, up, n); return true;
        case 3 * 8 + 4: unfilterPixelPair<4, 3>(first, second, up, n); return true;
        case 4 * 8 + 3: unfilterPixelPair<3, 4>(first, second, up, n); return true;
        case 4 * 8 + 4: unfilterPixelPair<4, 4>(first, second, up, n); return true;
        default: return false;
    }
}
#endif

// Adam7: first column, first row, column step, row step of each pass.
constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

uint32_t passExtent(uint32_t size, int start, int step) {
    return size > uint32_t(start) ? (size - start + step - 1) / step : 0;
}

// A buffer of tens of megabytes written once from start to end: in huge pages where the system
// grants them on request, so filling it costs a fault every 2 MiB rather than every 4 KiB.
struct LargeBufferDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using LargeBuffer = std::unique_ptr<uint8_t[], LargeBufferDeleter>;

LargeBuffer allocateLarge(size_t bytes) {
    constexpr size_t kHugePage = size_t(2) << 20;
#if defined(MADV_HUGEPAGE) && !defined(__EMSCRIPTEN__)
    if (bytes >= 4 * kHugePage) {
        const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        auto* p = static_cast<uint8_t*>(std::aligned_alloc(kHugePage, rounded));
        if (p) ::madvise(p, rounded, MADV_HUGEPAGE);
        return LargeBuffer(p);
    }
#endif
    return LargeBuffer(static_cast<uint8_t*>(std::malloc(std::max<size_t>(bytes, 1))));
}

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

// Hands out the filtered rows: from one buffer inflated at once, or as a byte stream inflated into
// a ring of slots, each slot starting with the 32 KiB of output before it (what its matches may
// reach back to). With `ahead` a thread of its own fills the slots while the reader empties them.
struct PngReader::Inflater {
    LargeBuffer whole;
    size_t size = 0, position = 0;
    bool streaming = false;

    // Small enough that the reader starts soon and finishes soon after the inflate, and that the
    // slots stay in the processor's caches between the two threads.
    static constexpr size_t kSlotBytes = size_t(256) << 10;
    static constexpr size_t kSlots = 8;
    struct Slot {
        std::unique_ptr<uint8_t[]> bytes;  // kHistory, then up to kSlotBytes of output
        size_t history = 0, length = 0;
        uint8_t* data() const { return bytes.get() + StreamInflater::kHistory; }
    };
    std::unique_ptr<StreamInflater> z;
    uint64_t expected = 0;
    Slot slots[kSlots];
    bool ahead = false;
    std::thread thread;
    std::mutex lock;
    std::condition_variable filledOne, freedOne;
    // Under the lock when ahead: slots filled and slots emptied so far, and the end of filling.
    size_t filled = 0, emptied = 0;
    bool finished = false, stop = false, readerDone = false;
    std::string failure;
    // The reader's place: the slot it reads (counted from the first) and the bytes taken from it.
    size_t reading = 0, taken = 0;

    ~Inflater() {
        if (!thread.joinable()) return;
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        freedOne.notify_all();
        thread.join();
    }

    // Fills slot k after slot k - 1; false when the stream is over (ended, broken or too long), with
    // `failure` set in the last two cases.
    bool fill(size_t k, std::string& why) {
        Slot& slot = slots[k % kSlots];
        if (!slot.bytes) slot.bytes.reset(new (std::nothrow) uint8_t[StreamInflater::kHistory + kSlotBytes]);
        if (!slot.bytes) {
            why = "out of memory";
            slot.length = 0;
            return false;
        }
        slot.history = 0;
        if (k > 0) {
            const Slot& before = slots[(k - 1) % kSlots];
            slot.history = std::min(StreamInflater::kHistory, before.history + before.length);
            std::memcpy(slot.data() - slot.history, before.data() + before.length - slot.history, slot.history);
        }
        uint8_t* out = slot.data();
        const StreamInflater::Status status = z->inflate(out, slot.data() + kSlotBytes, slot.data() - slot.history);
        slot.length = size_t(out - slot.data());
        if (z->produced() > expected) {
            why = "PNG holds more image data than its size";
            return false;
        }
        if (status == StreamInflater::Status::Failed) why = "PNG image data " + z->error();
        return status == StreamInflater::Status::Paused;
    }

    void fillAhead() {
        for (size_t k = 0;; ++k) {
            {
                std::unique_lock<std::mutex> hold(lock);
                freedOne.wait(hold, [&] { return stop || readerDone || k < emptied + kSlots; });
                if (stop) return;
            }
            std::string why;
            const bool more = fill(k, why);
            {
                std::lock_guard<std::mutex> hold(lock);
                filled = k + 1;
                finished = !more;
                failure = std::move(why);
            }
            filledOne.notify_one();
            if (!more) return;
        }
    }

    // Waits for slot `reading` (or fills it); false when no more slots come.
    bool awaitSlot() {
        if (!ahead) {
            if (finished) return false;
            finished = !fill(reading, failure);
            filled = reading + 1;
            return true;
        }
        std::unique_lock<std::mutex> hold(lock);
        filledOne.wait(hold, [&] { return filled > reading || finished; });
        return filled > reading;
    }

    // The next n bytes of the stream; false (with `why`) when the stream ends or breaks first.
    bool take(uint8_t* to, size_t n, std::string& why) {
        while (n > 0) {
            if (reading == filled && !awaitSlot()) {
                why = failure.empty() ? "PNG image data ends early" : failure;
                return false;
            }
            const Slot& slot = slots[reading % kSlots];
            const size_t m = std::min(n, slot.length - taken);
            std::memcpy(to, slot.data() + taken, m);
            to += m, n -= m, taken += m;
            if (taken < slot.length) continue;
            taken = 0;
            ++reading;
            if (ahead) {
                {
                    std::lock_guard<std::mutex> hold(lock);
                    emptied = reading;
                }
                freedOne.notify_one();
            } else {
                emptied = reading;
            }
        }
        return true;
    }

    // After the last row: the stream must end there, its checksum intact.
    bool end(std::string& why) {
        if (ahead) {
            // The slots are no longer read: the rest of the stream may run through them.
            std::unique_lock<std::mutex> hold(lock);
            readerDone = true;
            freedOne.notify_one();
            filledOne.wait(hold, [&] { return finished; });
        } else {
            while (!finished) {
                finished = !fill(filled, failure);
                ++filled;
            }
        }
        if (!failure.empty()) why = failure;
        else if (z->produced() != expected) why = "PNG holds more image data than its size";
        return why.empty();
    }
};

PngReader::PngReader(std::span<const uint8_t> file, size_t wholeInflateBudget, bool inflateAhead)
    : wholeInflateBudget_(wholeInflateBudget), inflateAhead_(inflateAhead) {
    parse(file);
}

PngReader::~PngReader() = default;

bool PngReader::fail(std::string reason) {
    if (error_.empty()) error_ = std::move(reason);
    return false;
}

bool PngReader::parse(std::span<const uint8_t> file) {
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return fail("not a PNG file");
    size_t pos = 8;
    bool sawHeader = false, sawPalette = false, sawEnd = false;
    while (!sawEnd) {
        if (file.size() - pos < 12) {
            if (!idat_.empty()) break;  // a missing end chunk is harmless once the image data is there
            return fail("PNG file ends early");
        }
        const uint32_t length = readBe32(file.data() + pos);
        if (length > kMaxDimension || file.size() - pos - 12 < length) return fail("PNG file ends early");
        const uint8_t* type = file.data() + pos + 4;
        const uint8_t* data = type + 4;
        const uint32_t crc = readBe32(data + length);
        // The size a header claims is known even when its checksum fails, so that a size guard can
        // refuse the file for what it claims.
        if (!sawHeader && length == 13 && std::memcmp(type, "IHDR", 4) == 0) {
            width_ = readBe32(data);
            height_ = readBe32(data + 4);
        }
        if (uint32_t(libdeflate_crc32(0, type, length + 4)) != crc)
            return fail("PNG chunk " + std::string(reinterpret_cast<const char*>(type), 4) + " is damaged");
        pos += 12 + size_t(length);
        const std::string_view name(reinterpret_cast<const char*>(type), 4);
        if (!sawHeader && name != "IHDR") return fail("PNG without a header");
        if (name == "IHDR") {
            if (sawHeader || length != 13) return fail("PNG with a bad header");
            sawHeader = true;
            width_ = readBe32(data);
            height_ = readBe32(data + 4);
            depth_ = data[8];
            colorType_ = data[9];
            interlace_ = data[12];
            if (width_ == 0 || height_ == 0 || width_ > kMaxDimension || height_ > kMaxDimension)
                return fail("PNG with a bad size");
            if (!validDepth(colorType_, depth_) || data[10] != 0 || data[11] != 0 || interlace_ > 1)
                return fail("PNG with an unsupported header");
            channels_ = channelsOf(colorType_);
            hasAlpha_ = colorType_ == 4 || colorType_ == 6;
        } else if (name == "PLTE") {
            if (length % 3 != 0 || length == 0 || length > 256 * 3) return fail("PNG with a bad palette");
            sawPalette = true;
            palette_.assign(256 * 4, 0);
            for (uint32_t i = 0; i < length / 3; ++i) {
                std::memcpy(&palette_[i * 4], data + i * 3, 3);
                palette_[i * 4 + 3] = 255;
            }
            // Indices past the palette show opaque black.
            for (uint32_t i = length / 3; i < 256; ++i) palette_[i * 4 + 3] = 255;
        } else if (name == "tRNS") {
            if (colorType_ == 3) {
                if (!sawPalette || length > 256) return fail("PNG with a bad transparency chunk");
                for (uint32_t i = 0; i < length; ++i) palette_[i * 4 + 3] = data[i];
                hasAlpha_ = length > 0;
            } else if (colorType_ == 0 && length == 2) {
                key_[0] = uint16_t(data[0] << 8 | data[1]);
                hasKey_ = hasAlpha_ = true;
            } else if (colorType_ == 2 && length == 6) {
                for (int c = 0; c < 3; ++c) key_[c] = uint16_t(data[c * 2] << 8 | data[c * 2 + 1]);
                hasKey_ = hasAlpha_ = true;
            }
        } else if (name == "IDAT") {
            if (length > 0) idat_.emplace_back(data, length);
        } else if (name == "IEND") {
            sawEnd = true;
        } else if (!(type[0] & 0x20)) {
            return fail("PNG with an unknown critical chunk " + std::string(name));
        }
    }
    if (colorType_ == 3 && !sawPalette) return fail("PNG without its palette");
    if (idat_.empty()) return fail("PNG without image data");
    return true;
}

// The next filtered row of `rowBytes` bytes (filter byte included), as a pointer valid until the
// next call; the first call sets the inflater up.
bool PngReader::nextFilteredRow(uint8_t*& row, size_t rowBytes) {
    if (!inflater_) {
        inflater_ = std::make_unique<Inflater>();
        Inflater& in = *inflater_;
        // Filtered size of all rows (of all passes when interlaced), computed without overflow.
        const uint64_t bits = uint64_t(channels_) * depth_;
        uint64_t total = 0;
        if (interlace_) {
            for (const auto& p : kPasses) {
                const uint64_t w = passExtent(width_, p[0], p[2]), h = passExtent(height_, p[1], p[3]);
                if (w && h) total += h * (1 + (w * bits + 7) / 8);
            }
        } else {
            total = uint64_t(height_) * (1 + (uint64_t(width_) * bits + 7) / 8);
        }
        in.streaming = !interlace_ && total > wholeInflateBudget_;
        if (in.streaming) {
            in.expected = total;
            in.z = std::make_unique<StreamInflater>(idat_);
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
            if (inflateAhead_) {
                try {
                    in.thread = std::thread([&in] { in.fillAhead(); });
                    in.ahead = true;
                } catch (const std::system_error&) {
                    in.ahead = false;  // no thread to be had: inflate in line
                }
            }
#endif
            try {
                group_.assign((1 + size_t(kGroupRows)) * rowBytes, 0);
            } catch (const std::bad_alloc&) {
                return fail("out of memory");
            }
        } else {
            if (total > SIZE_MAX / 2) return fail("PNG too large to decode");
            LargeBuffer joined;
            std::span<const uint8_t> stream = idat_.front();
            if (idat_.size() > 1) {
                size_t bytes = 0;
                for (auto chunk : idat_) bytes += chunk.size();
                joined = allocateLarge(bytes);
                if (!joined) return fail("out of memory");
                size_t at = 0;
                for (auto chunk : idat_) {
                    std::memcpy(joined.get() + at, chunk.data(), chunk.size());
                    at += chunk.size();
                }
                stream = {joined.get(), bytes};
            }
            in.size = size_t(total);
            in.whole = allocateLarge(in.size);
            if (!in.whole) return fail("out of memory");
            std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> d(libdeflate_alloc_decompressor());
            if (!d) return fail("out of memory");
            size_t produced = 0;
            const libdeflate_result r =
                libdeflate_zlib_decompress(d.get(), stream.data(), stream.size(), in.whole.get(), in.size, &produced);
            if (r == LIBDEFLATE_INSUFFICIENT_SPACE) return fail("PNG holds more image data than its size");
            if (r != LIBDEFLATE_SUCCESS) return fail("PNG image data is damaged");
            if (produced != in.size) return fail("PNG image data ends early");
        }
    }
    Inflater& in = *inflater_;
    if (in.streaming) return nextStreamedRow(row, rowBytes);
    if (in.size - in.position < rowBytes) return fail("PNG image data ends early");
    row = in.whole.get() + in.position;
    in.position += rowBytes;
    return true;
}

// From the stream: a few rows at a time into the group, unfiltered together there after the row
// before them; the row handed out is unfiltered already.
bool PngReader::nextStreamedRow(uint8_t*& row, size_t rowBytes) {
    if (groupNext_ == groupRows_) {
        if (groupRows_ > 0) std::memcpy(group_.data(), group_.data() + size_t(groupRows_) * rowBytes, rowBytes);
        const uint32_t n = std::min<uint32_t>(kGroupRows, height_ - nextRow_);
        std::string why;
        if (!inflater_->take(group_.data() + rowBytes, size_t(n) * rowBytes, why)) return fail(why);
        if (!unfilterRun(group_.data() + rowBytes, n, nextRow_ > 0 ? group_.data() : nullptr, rowBytes)) return false;
        groupRows_ = n;
        groupNext_ = 0;
    }
    row = group_.data() + size_t(1 + groupNext_++) * rowBytes;
    return true;
}

// Rows one after another in memory, the one before them at `previous` (none for the first row):
// neighbours with the same filter are unfiltered together where the vector path has them.
bool PngReader::unfilterRun(uint8_t* first, uint32_t rows, const uint8_t* previous, size_t rowBytes) {
#if defined(__SSE2__)
    const size_t bpp = std::max<size_t>(1, size_t(channels_) * depth_ / 8);
#endif
    for (uint32_t i = 0; i < rows;) {
        uint8_t* row = first + size_t(i) * rowBytes;
#if defined(__SSE2__)
        uint8_t* const four[4] = {row + 1, row + rowBytes + 1, row + 2 * rowBytes + 1, row + 3 * rowBytes + 1};
        if (i + 3 < rows && row[0] == row[rowBytes] && row[0] == row[2 * rowBytes] && row[0] == row[3 * rowBytes] &&
            unfilterPixelQuad(row[0], four, previous ? previous + 1 : nullptr, rowBytes - 1, bpp)) {
            previous = row + 3 * rowBytes;
            i += 4;
            continue;
        }
        if (i + 1 < rows && row[0] == row[rowBytes] &&
            unfilterPixelPair(row[0], row + 1, row + rowBytes + 1, previous ? previous + 1 : nullptr, rowBytes - 1, bpp)) {
            previous = row + rowBytes;
            i += 2;
            continue;
        }
#endif
        if (!unfilter(row, previous, rowBytes)) return false;
        previous = row;
        ++i;
    }
    return true;
}

bool PngReader::unfilter(uint8_t* row, const uint8_t* previous, size_t rowBytes) {
    const size_t n = rowBytes - 1, bpp = std::max<size_t>(1, size_t(channels_) * depth_ / 8);
    uint8_t* cur = row + 1;
    const uint8_t* up = previous ? previous + 1 : nullptr;
#if defined(__SSE2__)
    if (unfilterPixels(row[0], cur, up, n, bpp)) return true;
#endif
    switch (row[0]) {
        case 0: return true;
        case 1:
            for (size_t i = bpp; i < n; ++i) cur[i] = uint8_t(cur[i] + cur[i - bpp]);
            return true;
        case 2:
            if (up)
                for (size_t i = 0; i < n; ++i) cur[i] = uint8_t(cur[i] + up[i]);
            return true;
        case 3:
            for (size_t i = 0; i < n; ++i) {
                const unsigned left = i >= bpp ? cur[i - bpp] : 0, above = up ? up[i] : 0;
                cur[i] = uint8_t(cur[i] + ((left + above) >> 1));
            }
            return true;
        case 4:
            for (size_t i = 0; i < n; ++i) {
                const int left = i >= bpp ? cur[i - bpp] : 0, above = up ? up[i] : 0;
                const int corner = up && i >= bpp ? up[i - bpp] : 0;
                cur[i] = uint8_t(cur[i] + paeth(left, above, corner));
            }
            return true;
        default: return fail("PNG with a bad row filter");
    }
}

void PngReader::convert(const uint8_t* s, uint32_t count, uint8_t* out, PixelFormat format) const {
    const int outBpp = bytesPerPixel(format);
    // The common files: 8-bit truecolour with or without alpha and no colour key.
    if (depth_ == 8 && (colorType_ == 6 || (colorType_ == 2 && !hasKey_))) {
        const int inBpp = channels_;
        if (int(outBpp) == inBpp) {
            std::memcpy(out, s, size_t(count) * inBpp);
            return;
        }
        if (inBpp == 3 && format == PixelFormat::RGBA8 && count > 0) {
            // A little-endian word at a time (its fourth byte the next pixel's, replaced by opaque
            // alpha); the last pixel by bytes, as nothing may follow it.
            static_assert(std::endian::native == std::endian::little);
            for (uint32_t i = 0; i + 1 < count; ++i, s += 3, out += 4) {
                uint32_t v;
                std::memcpy(&v, s, 4);
                v = (v & 0x00ffffffu) | 0xff000000u;
                std::memcpy(out, &v, 4);
            }
            out[0] = s[0], out[1] = s[1], out[2] = s[2], out[3] = 255;
            return;
        }
        for (uint32_t i = 0; i < count; ++i, s += inBpp, out += outBpp) {
            if (format == PixelFormat::A8) {
                out[0] = luma(s[0], s[1], s[2]);
                continue;
            }
            out[0] = s[0], out[1] = s[1], out[2] = s[2];
            if (format == PixelFormat::RGBA8) out[3] = 255;
        }
        return;
    }
    const uint32_t maxSample = (1u << depth_) - 1;
    auto sample = [&](uint32_t index) -> uint32_t {  // raw sample value at the file's depth
        if (depth_ == 16) return uint32_t(s[index * 2]) << 8 | s[index * 2 + 1];
        if (depth_ == 8) return s[index];
        const uint32_t bit = index * depth_;
        return (s[bit / 8] >> (8 - depth_ - bit % 8)) & maxSample;
    };
    auto toByte = [&](uint32_t v) -> uint8_t {
        if (depth_ == 16) return uint8_t(v >> 8);
        return uint8_t(v * 255 / maxSample);
    };
    for (uint32_t i = 0; i < count; ++i, out += outBpp) {
        uint8_t r, g, b, a = 255;
        switch (colorType_) {
            case 0: {
                const uint32_t v = sample(i);
                r = g = b = toByte(v);
                if (hasKey_ && v == key_[0]) a = 0;
                break;
            }
            case 2: {
                const uint32_t vr = sample(i * 3), vg = sample(i * 3 + 1), vb = sample(i * 3 + 2);
                r = toByte(vr), g = toByte(vg), b = toByte(vb);
                if (hasKey_ && vr == key_[0] && vg == key_[1] && vb == key_[2]) a = 0;
                break;
            }
            case 3: {
                const uint8_t* e = &palette_[size_t(sample(i)) * 4];
                r = e[0], g = e[1], b = e[2], a = e[3];
                break;
            }
            case 4:
                r = g = b = toByte(sample(i * 2));
                a = toByte(sample(i * 2 + 1));
                break;
            default:
                r = toByte(sample(i * 4)), g = toByte(sample(i * 4 + 1)), b = toByte(sample(i * 4 + 2));
                a = toByte(sample(i * 4 + 3));
                break;
        }
        if (format == PixelFormat::A8) {
            out[0] = colorType_ == 0 || colorType_ == 4 ? r : luma(r, g, b);
            continue;
        }
        out[0] = r, out[1] = g, out[2] = b;
        if (format == PixelFormat::RGBA8) out[3] = a;
    }
}

bool PngReader::decodeInterlaced(PixelFormat format) {
    const int outBpp = bytesPerPixel(format);
    const size_t outRow = size_t(width_) * outBpp;
    whole_.assign(outRow * height_, 0);
    wholeFormat_ = format;
    std::vector<uint8_t> converted(outRow);
    for (const auto& p : kPasses) {
        const uint32_t w = passExtent(width_, p[0], p[2]), h = passExtent(height_, p[1], p[3]);
        if (!w || !h) continue;
        const size_t rowBytes = 1 + (uint64_t(w) * channels_ * depth_ + 7) / 8;
        const uint8_t* previous = nullptr;
        for (uint32_t r = 0; r < h; ++r) {
            uint8_t* row = nullptr;
            if (!nextFilteredRow(row, rowBytes) || !unfilter(row, previous, rowBytes)) return false;
            previous = row;
            convert(row + 1, w, converted.data(), format);
            uint8_t* dst = whole_.data() + size_t(p[1] + uint64_t(r) * p[3]) * outRow;
            for (uint32_t i = 0; i < w; ++i)
                std::memcpy(dst + (p[0] + size_t(i) * p[2]) * outBpp, converted.data() + size_t(i) * outBpp, outBpp);
        }
    }
    return true;
}

bool PngReader::readRow(uint8_t* out, PixelFormat format) {
    if (!ok() || nextRow_ >= height_) return false;
    if (interlace_) {
        if (whole_.empty() && !decodeInterlaced(format)) return false;
        if (wholeFormat_ != format) return fail("PNG rows asked for in two formats");
        const size_t outRow = size_t(width_) * bytesPerPixel(format);
        std::memcpy(out, whole_.data() + size_t(nextRow_++) * outRow, outRow);
        return true;
    }
    const size_t rowBytes = 1 + (uint64_t(width_) * channels_ * depth_ + 7) / 8;
    uint8_t* row = nullptr;
    if (!nextFilteredRow(row, rowBytes)) return false;
    if (inflater_->streaming) {
        convert(row + 1, width_, out, format);
        ++nextRow_;
        if (nextRow_ == height_) return finishStream();
        return true;
    }
    // The whole buffer: the previous row lies just before.
    const uint8_t* previous = nextRow_ > 0 ? row - rowBytes : nullptr;
    if (nextUnfiltered_) {
        nextUnfiltered_ = false;
    } else {
#if defined(__SSE2__)
        // With the whole image data at hand the next row is unfiltered together with this one.
        const size_t bpp = std::max<size_t>(1, size_t(channels_) * depth_ / 8);
        if (nextRow_ + 1 < height_ && inflater_->size - inflater_->position >= rowBytes && row[0] == row[rowBytes] &&
            unfilterPixelPair(row[0], row + 1, row + rowBytes + 1, previous ? previous + 1 : nullptr, rowBytes - 1, bpp))
            nextUnfiltered_ = true;
        else
#endif
        if (!unfilter(row, previous, rowBytes))
            return false;
    }
    convert(row + 1, width_, out, format);
    ++nextRow_;
    return true;
}

// After the last row the stream must end, its checksum intact, with no data left over, as the
// whole-buffer inflate demands.
bool PngReader::finishStream() {
    std::string why;
    if (!inflater_->end(why)) return fail(why);
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Reads a deflate stream's bits, least significant first, as the format packs them; past the end it
// reads zeros (and `overrun` tells).
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t peek(int n) const {
        uint64_t v = 0;
        const size_t byte = bit_ / 8;
        if (byte + 8 <= size_) {
            std::memcpy(&v, data_ + byte, 8);
        } else {
            for (size_t i = 0; byte + i < size_ && i < 8; ++i) v |= uint64_t(data_[byte + i]) << (8 * i);
        }
        return uint32_t(v >> (bit_ % 8)) & ((1u << n) - 1);
    }
    uint32_t take(int n) {
        const uint32_t v = peek(n);
        bit_ += size_t(n);
        return v;
    }
    void skip(size_t n) { bit_ += n; }
    void alignToByte() { bit_ = (bit_ + 7) & ~size_t(7); }
    size_t position() const { return bit_; }
    bool overrun() const { return bit_ > size_ * 8; }

private:
    const uint8_t* data_;
    size_t size_, bit_ = 0;
};

// A canonical Huffman code: codes of up to kFastBits bits through a small table over the next bits
// (symbol << 4 | length), longer ones a bit at a time by their counts.
class HuffmanTable {
public:
    bool build(const uint8_t* lengths, int count) {
        std::fill(std::begin(perLength_), std::end(perLength_), 0);
        for (int i = 0; i < count; ++i) ++perLength_[lengths[i]];
        perLength_[0] = 0;
        int offsets[16] = {}, next[16] = {}, code = 0;
        for (int len = 1; len < 16; ++len) {
            offsets[len] = offsets[len - 1] + perLength_[len - 1];
            next[len] = code = (code + perLength_[len - 1]) << 1;
        }
        offsets[0] = 0;
        std::fill(std::begin(fast_), std::end(fast_), uint16_t(0));
        for (int sym = 0; sym < count; ++sym) {
            const int len = lengths[sym];
            if (!len) continue;
            symbols_[offsets[len]++] = uint16_t(sym);
            const int c = next[len]++;
            if (c >= (1 << len)) return false;  // over-subscribed
            if (len > kFastBits) continue;
            int reversed = 0;
            for (int b = 0; b < len; ++b) reversed |= ((c >> b) & 1) << (len - 1 - b);
            for (int j = reversed; j < (1 << kFastBits); j += 1 << len) fast_[j] = uint16_t(sym << 4 | len);
        }
        return true;
    }
    // The next symbol, or -1 on a code the table does not have.
    int decode(BitReader& in) const {
        const uint16_t e = fast_[in.peek(kFastBits)];
        if (e) {
            in.skip(e & 15);
            return e >> 4;
        }
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; ++len) {
            code |= int(in.take(1));
            const int n = perLength_[len];
            if (code - n < first) return symbols_[index + (code - first)];
            index += n;
            first = (first + n) << 1;
            code <<= 1;
        }
        return -1;
    }

private:
    static constexpr int kFastBits = 10;
    uint16_t fast_[1 << kFastBits];
    int perLength_[16];
    uint16_t symbols_[320];
};

// Walks a complete raw deflate stream block by block without producing its output and says where
// the final block's header bit is and where the stream's last bit ends. False on a stream it cannot
// follow.
bool findFinalBlock(const uint8_t* data, size_t size, size_t& finalHeaderBit, size_t& endBit) {
    static constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    auto tables = std::make_unique<HuffmanTable[]>(3);  // literal/length, distance, code lengths
    HuffmanTable &litlen = tables[0], &dist = tables[1], &lengthCode = tables[2];
    BitReader in(data, size);
    for (;;) {
        const size_t header = in.position();
        const bool final = in.take(1);
        const uint32_t type = in.take(2);
        if (type == 0) {
            in.alignToByte();
            const uint32_t len = in.take(16), nlen = in.take(16);
            if ((len ^ 0xffff) != nlen) return false;
            in.skip(size_t(len) * 8);
        } else if (type == 1 || type == 2) {
            uint8_t lengths[320] = {};
            int literals = 288, distances = 32;
            if (type == 1) {
                std::fill(lengths, lengths + 144, 8);
                std::fill(lengths + 144, lengths + 256, 9);
                std::fill(lengths + 256, lengths + 280, 7);
                std::fill(lengths + 280, lengths + 288, 8);
                std::fill(lengths + 288, lengths + 320, 5);
            } else {
                literals = int(in.take(5)) + 257;
                distances = int(in.take(5)) + 1;
                const int codes = int(in.take(4)) + 4;
                uint8_t codeLengths[19] = {};
                for (int i = 0; i < codes; ++i) codeLengths[kCodeLengthOrder[i]] = uint8_t(in.take(3));
                if (!lengthCode.build(codeLengths, 19)) return false;
                for (int i = 0; i < literals + distances;) {
                    const int sym = lengthCode.decode(in);
                    if (sym < 0) return false;
                    if (sym < 16) {
                        lengths[i++] = uint8_t(sym);
                        continue;
                    }
                    const uint8_t repeated = sym == 16 ? (i ? lengths[i - 1] : 0xff) : 0;
                    const int times = sym == 16 ? 3 + int(in.take(2)) : sym == 17 ? 3 + int(in.take(3)) : 11 + int(in.take(7));
                    if (repeated == 0xff || i + times > literals + distances) return false;
                    std::fill(lengths + i, lengths + i + times, repeated);
                    i += times;
                }
            }
            if (!litlen.build(lengths, literals) || !dist.build(lengths + literals, distances)) return false;
            for (;;) {
                const int sym = litlen.decode(in);
                if (sym < 0 || sym > 285 || in.overrun()) return false;
                if (sym < 256) continue;
                if (sym == 256) break;
                in.skip(kLengthExtra[sym - 257]);
                const int d = dist.decode(in);
                if (d < 0 || d > 29) return false;
                in.skip(size_t(d < 4 ? 0 : d / 2 - 1));
            }
        } else {
            return false;
        }
        if (in.overrun()) return false;
        if (final) {
            finalHeaderBit = header;
            endBit = in.position();
            return true;
        }
    }
}

// The filtered rows deflated in slices on threads of their own, each slice's stream made non-final
// and closed by an empty stored block (as a flush would end it), the last one left final: one
// valid stream, the slices' bytes one after another. Empty when a slice fails.
std::vector<uint8_t> deflateInSlices(const uint8_t* data, size_t size, int level, int slices) {
    std::vector<std::vector<uint8_t>> parts(static_cast<size_t>(slices));
    std::vector<char> ok(static_cast<size_t>(slices), 0);
    auto work = [&](int k) {
        const size_t from = size * size_t(k) / size_t(slices), to = size * size_t(k + 1) / size_t(slices);
        std::unique_ptr<libdeflate_compressor, CompressorDeleter> c(libdeflate_alloc_compressor(level));
        if (!c) return;
        std::vector<uint8_t>& out = parts[size_t(k)];
        out.resize(libdeflate_deflate_compress_bound(c.get(), to - from) + 5);
        const size_t n = libdeflate_deflate_compress(c.get(), data + from, to - from, out.data(), out.size() - 5);
        if (n == 0) return;
        out.resize(n);
        if (k + 1 < slices) {
            size_t finalBit = 0, endBit = 0;
            if (!findFinalBlock(out.data(), n, finalBit, endBit) || (endBit + 7) / 8 != n) return;
            out[finalBit / 8] &= uint8_t(~(1u << (finalBit % 8)));
            // An empty stored block: its three header bits in the last byte's padding when they fit
            // there, else in a byte of their own; then the byte-aligned length and its complement.
            const size_t padding = (8 - endBit % 8) % 8;
            if (padding < 3) out.push_back(0);
            out.insert(out.end(), {0x00, 0x00, 0xff, 0xff});
        }
        ok[size_t(k)] = 1;
    };
    std::vector<std::thread> threads;
    for (int k = 1; k < slices; ++k) {
        try {
            threads.emplace_back(work, k);
        } catch (const std::system_error&) {
            work(k);  // no thread to be had (the page's are all taken): this one deflates the slice
        }
    }
    work(0);
    for (auto& t : threads) t.join();
    std::vector<uint8_t> stream = {0x78, 0x5e};
    for (int k = 0; k < slices; ++k) {
        if (!ok[size_t(k)]) return {};
        stream.insert(stream.end(), parts[size_t(k)].begin(), parts[size_t(k)].end());
    }
    const uint32_t adler = libdeflate_adler32(1, data, size);
    putBe32(stream, adler);
    return stream;
}

}  // namespace

std::vector<uint8_t> encodePng(std::span<const uint8_t> pixels, int width, int height, PixelFormat format,
                               bool rowsFromBottom, int level, int threads) {
    const int bpp = bytesPerPixel(format);
    const size_t rowBytes = size_t(width) * bpp;
    if (width <= 0 || height <= 0 || pixels.size() != rowBytes * height) return {};

    // Filtered rows, top row first. The Up filter: measured on exported frames it deflates about as
    // well as choosing per row and costs a fraction of it.
    const size_t filteredBytes = (rowBytes + 1) * height;
    std::unique_ptr<uint8_t[]> filtered(new (std::nothrow) uint8_t[filteredBytes]);
    if (!filtered) return {};
    const uint8_t* previous = nullptr;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels.data() + size_t(rowsFromBottom ? height - 1 - y : y) * rowBytes;
        uint8_t* dst = filtered.get() + size_t(y) * (rowBytes + 1);
        if (!previous) {
            dst[0] = 0;
            std::memcpy(dst + 1, row, rowBytes);
        } else {
            dst[0] = 2;
            for (size_t i = 0; i < rowBytes; ++i) dst[1 + i] = uint8_t(row[i] - previous[i]);
        }
        previous = row;
    }

    // Slices of at least this many bytes: below, a thread costs more than it saves and each fresh
    // start of the window costs size.
    constexpr size_t kSliceBytes = size_t(1) << 20;
    if (threads <= 0) threads = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    const int slices = int(std::clamp<size_t>(filteredBytes / kSliceBytes, 1, size_t(threads)));
    std::vector<uint8_t> sliced;
    std::unique_ptr<uint8_t[]> stream;
    size_t streamBytes = 0;
    if (slices > 1) {
        sliced = deflateInSlices(filtered.get(), filteredBytes, std::clamp(level, 1, 12), slices);
        if (sliced.empty()) return {};
        streamBytes = sliced.size();
    } else {
        std::unique_ptr<libdeflate_compressor, CompressorDeleter> c(
            libdeflate_alloc_compressor(std::clamp(level, 1, 12)));
        if (!c) return {};
        const size_t bound = libdeflate_zlib_compress_bound(c.get(), filteredBytes);
        stream.reset(new (std::nothrow) uint8_t[bound]);
        if (!stream) return {};
        streamBytes = libdeflate_zlib_compress(c.get(), filtered.get(), filteredBytes, stream.get(), bound);
        if (streamBytes == 0) return {};
    }
    filtered.reset();
    const uint8_t* streamData = slices > 1 ? sliced.data() : stream.get();

    std::vector<uint8_t> out;
    out.reserve(8 + 25 + streamBytes + (streamBytes / kIdatChunkBytes + 1) * 12 + 12);
    out.insert(out.end(), kSignature, kSignature + 8);
    auto chunk = [&out](const char* type, const uint8_t* data, size_t length) {
        putBe32(out, uint32_t(length));
        const size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        if (length) out.insert(out.end(), data, data + length);
        putBe32(out, uint32_t(libdeflate_crc32(0, out.data() + start, length + 4)));
    };
    uint8_t header[13];
    const uint32_t w = uint32_t(width), h = uint32_t(height);
    const uint8_t sizes[8] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                              uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h)};
    std::memcpy(header, sizes, 8);
    header[8] = 8;
    header[9] = format == PixelFormat::A8 ? 0 : format == PixelFormat::RGB8 ? 2 : 6;
    header[10] = header[11] = header[12] = 0;
    chunk("IHDR", header, sizeof header);
    for (size_t at = 0; at < streamBytes; at += kIdatChunkBytes)
        chunk("IDAT", streamData + at, std::min(kIdatChunkBytes, streamBytes - at));
    chunk("IEND", nullptr, 0);
    return out;
}

}  // namespace gz
