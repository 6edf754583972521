#pragma once
// Picture: an 8-bit RGBA, RGB or single-channel pixel buffer with sampling settings.
//
// Pixel (x, y) counts from the lower-left corner; whole-picture arrays hold rows from the bottom up,
// each left to right (index x + y * width). Writes go to the straight-alpha pixel store; `apply()`
// refreshes the premultiplied copy the renderer samples, so writes become visible only then.
// `apply(rect)` refreshes only a rectangle, and every apply is recorded, so a renderer that keeps
// copies derived from the pixels (tinted ones) can ask what changed since the version it copied and
// redo only that part.
// Float colours are converted to 8 bits by clamping to 0..1 and rounding to nearest (toByte).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Resource.h"

namespace gz {

// A8 holds one value per pixel, for masks and coverage: it reads as white with that alpha (so drawn
// with the text shader it fills its coverage with the tint), a written colour keeps only its alpha,
// and PNG files store it as 8-bit grey.
enum class PixelFormat { RGBA8, RGB8, A8 };
constexpr int bytesPerPixel(PixelFormat f) { return f == PixelFormat::RGBA8 ? 4 : f == PixelFormat::RGB8 ? 3 : 1; }

// Whole pixels: x, y of the lower-left pixel (rows from the bottom, as every picture coordinate),
// width, height. Empty when either side is 0 or less.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool empty() const { return width <= 0 || height <= 0; }
    constexpr int xMax() const { return x + width; }
    constexpr int yMax() const { return y + height; }
    // The smallest rectangle holding both; an empty side does not count.
    PixelRect united(const PixelRect& o) const;
    PixelRect intersected(const PixelRect& o) const;
    // The same pixels with rows counted from the top, as in premultiplied() and in frames.
    constexpr PixelRect fromTop(int pictureHeight) const { return {x, pictureHeight - yMax(), width, height}; }
    constexpr bool operator==(const PixelRect& o) const = default;
};

enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Clamp, Repeat };

class Picture : public Resource {
public:
    static Ref<Picture> create(int width, int height, PixelFormat format = PixelFormat::RGBA8, bool mipmaps = false);
    // Takes over a pixel store already filled (rows from the bottom, bytesPerPixel(format) each), so
    // decoders hand over their buffer instead of copying it into a zeroed one. None when the size
    // does not match.
    static Ref<Picture> adopt(int width, int height, PixelFormat format, std::vector<uint8_t>&& pixels,
                              bool mipmaps = false);
    // For a caller about to overwrite every pixel (a frame read back): the pixels are left as they
    // are, in the store of a large picture destroyed before when there is one, so runs of captures
    // neither clear nor fault in fresh memory for each.
    static Ref<Picture> createForOverwrite(int width, int height, PixelFormat format);

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    int bytesPerPixel() const { return gz::bytesPerPixel(format_); }
    size_t rowBytes() const { return static_cast<size_t>(width_) * bytesPerPixel(); }
    PixelRect bounds() const { return {0, 0, width_, height_}; }
    bool mipmaps() const { return mipmaps_; }
    bool linear = false;  // no sRGB conversion; kept for completeness, colours are never converted
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;
    int anisoLevel = 1;
    std::string name;

    // One pixel; out-of-range coordinates are clamped to the edge, or wrapped around when `wrap` is
    // Repeat (as the phone's engine does). RGB8 pictures read as opaque and ignore written alpha; A8
    // pictures read as (1, 1, 1, value) and keep only written alpha.
    Color getPixel(int x, int y) const;
    Color32 getPixel32(int x, int y) const;
    void setPixel(int x, int y, const Color& c);
    void setPixel32(int x, int y, const Color32& c);
    // Whole arrays, rows from the bottom; a size mismatch is logged and ignored.
    std::vector<Color> getPixels() const;
    std::vector<Color32> getPixels32() const;
    void setPixels(std::span<const Color> pixels);
    void setPixels32(std::span<const Color32> pixels);
    // Makes writes visible to the renderer.
    void apply();
    // Makes the writes inside `rect` visible (clipped to the picture); the rest of the premultiplied
    // copy stays as it was. The first apply of a picture is always whole. An empty rect does nothing.
    void apply(const PixelRect& rect);
    // Pixels whose premultiplied copy changed after `version` (a value version() had): the union of
    // the rectangles applied since, the whole picture when `version` is older than the record kept
    // or not one of this picture's, empty when nothing changed.
    PixelRect changedSince(uint64_t version) const;

    // Row y of the pixel store (rows from the bottom, rowBytes() long, channels as in raw()); empty
    // out of range. Writes through it show after apply().
    std::span<uint8_t> rowMutable(int y);
    std::span<const uint8_t> row(int y) const;
    // In-memory block compression of the phone's engine; here a no-op: pictures stay uncompressed so
    // later readers get the exact pixels.
    void compress(bool highQuality) { (void)highQuality; }

    // Straight-alpha store: RGBA8 = 4 bytes per pixel, RGB8 = 3, A8 = 1, rows from the bottom.
    // A reference from raw() is good until the next write: a write to a shared store moves the
    // picture to a copy of its own.
    const std::vector<uint8_t>& raw() const { return *pixels_; }
    std::vector<uint8_t>& rawMutable() { return own(); }
    // The pixel store as it is now, for a reader on another thread (the project writer): the
    // picture's later writes go to a copy, so the store shared stays as it was.
    std::shared_ptr<const std::vector<uint8_t>> share() const { return pixels_; }
    // Premultiplied ARGB32 (native-endian uint32, as pixman's a8r8g8b8), rows from the TOP, made by
    // apply(). Empty until the first apply().
    const std::vector<uint32_t>& premultiplied() const { return premul_; }
    // Increases on every apply() and is never shared by two pictures, so renderers may cache derived
    // data by it.
    uint64_t version() const { return version_; }

    // Replaces the pixels by a premultiplied ARGB32 image of the same size (rows from the top, as
    // frames are read back) and applies.
    void setFromPremultiplied(const uint32_t* argb, int strideBytes);

    // PNG. Decoding accepts every colour type and bit depth and gives RGBA8 (or RGB8 when the file has
    // no alpha and `keepRgb` is set). Failures give none and a reason.
    static Ref<Picture> decodePng(std::span<const uint8_t> bytes, std::string* error = nullptr, bool keepRgb = false);
    // Decodes into a chosen format: RGB8 drops alpha; A8 keeps the grey of grey files and the
    // luma (BT.601, rounded) of colour ones.
    static Ref<Picture> decodePngAs(std::span<const uint8_t> bytes, PixelFormat format, std::string* error = nullptr);
    // RGB8 pictures are written without an alpha channel, A8 ones as 8-bit grey. `compressionLevel`
    // runs from 1 (fastest) to 12 (smallest); below 0 picks the export's balance. Large pictures are
    // deflated on up to `threads` threads (0: the machine's cores). Empty on failure.
    std::vector<uint8_t> encodePng(int compressionLevel = -1, int threads = 0) const;

    const char* typeName() const override { return "Picture"; }

protected:
    Picture(int width, int height, PixelFormat format, bool mipmaps);
    void onDestroyResource() override;

private:
    friend class Resources;
    struct Applied {
        uint64_t from, to;  // version before and after the apply
        PixelRect rect;
    };
    static constexpr size_t kAppliedKept = 32;

    Picture(int width, int height, PixelFormat format, bool mipmaps, std::vector<uint8_t>&& pixels);
    // None: RGBA8, or RGB8 when the file has no alpha.
    static Ref<Picture> decodePngInto(std::span<const uint8_t> bytes, std::optional<PixelFormat> format,
                                      std::string* error);
    void premultiplyRect(const PixelRect& rect);
    // The pixel store for writing, copied first while share() handed it out.
    std::vector<uint8_t>& own();
    void recordApply(const PixelRect& rect);

    int width_, height_;
    PixelFormat format_;
    bool mipmaps_;
    std::shared_ptr<std::vector<uint8_t>> pixels_;  // never null
    std::vector<uint32_t> premul_;
    uint64_t version_ = 0;
    // The latest applies, oldest first; a full apply starts the record anew.
    std::vector<Applied> applied_;
};

}  // namespace gz
