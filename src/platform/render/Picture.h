#pragma once
// Picture: an 8-bit RGBA or RGB pixel buffer with sampling settings.
//
// Pixel (x, y) counts from the lower-left corner; whole-picture arrays hold rows from the bottom up,
// each left to right (index x + y * width). Writes go to the straight-alpha pixel store; `apply()`
// refreshes the premultiplied copy the renderer samples, so writes become visible only then.
// Float colours are converted to 8 bits by clamping to 0..1 and rounding to nearest (toByte).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Resource.h"

namespace gz {

enum class PixelFormat { RGBA8, RGB8 };
enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Clamp, Repeat };

class Picture : public Resource {
public:
    static Ref<Picture> create(int width, int height, PixelFormat format = PixelFormat::RGBA8, bool mipmaps = false);

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    bool mipmaps() const { return mipmaps_; }
    bool linear = false;  // no sRGB conversion; kept for completeness, colours are never converted
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;
    int anisoLevel = 1;
    std::string name;

    // One pixel; out-of-range coordinates are clamped to the edge, or wrapped around when `wrap` is
    // Repeat (as the phone's engine does). RGB8 pictures read as opaque and ignore written alpha.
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
    // In-memory block compression of the phone's engine; here a no-op: pictures stay uncompressed so
    // later readers get the exact pixels.
    void compress(bool highQuality) { (void)highQuality; }

    // Straight-alpha store: RGBA8 = 4 bytes per pixel, RGB8 = 3, rows from the bottom.
    const std::vector<uint8_t>& raw() const { return pixels_; }
    std::vector<uint8_t>& rawMutable() { return pixels_; }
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
    // RGB8 pictures are written without an alpha channel. Empty on failure.
    std::vector<uint8_t> encodePng(int compressionLevel = -1) const;

    const char* typeName() const override { return "Picture"; }

protected:
    Picture(int width, int height, PixelFormat format, bool mipmaps);
    void onDestroyResource() override;

private:
    friend class Resources;
    int width_, height_;
    PixelFormat format_;
    bool mipmaps_;
    std::vector<uint8_t> pixels_;
    std::vector<uint32_t> premul_;
    uint64_t version_ = 0;
};

}  // namespace gz
