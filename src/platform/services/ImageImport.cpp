#include "platform/services/ImageImport.h"

#include <libexif/exif-data.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/core/Log.h"
#include "platform/render/PngCodec.h"
#include "platform/services/Files.h"

namespace gz {
namespace {

constexpr size_t kMaxImportFileBytes = size_t(512) << 20;

struct TjDeleter {
    void operator()(void* h) const { tjDestroy(h); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

IoError tooLarge(int64_t w, int64_t h) {
    return {"image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is too large"};
}

// The body of the first APP1 segment that carries EXIF, walking the markers before the image data.
std::span<const uint8_t> findExifSegment(std::span<const uint8_t> jpeg) {
    size_t pos = 2;
    while (pos + 4 <= jpeg.size()) {
        if (jpeg[pos] != 0xFF) break;
        uint8_t marker = jpeg[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;  // start of scan, end of image
        size_t length = (size_t(jpeg[pos + 2]) << 8) | jpeg[pos + 3];
        if (length < 2 || pos + 2 + length > jpeg.size()) break;
        auto body = jpeg.subspan(pos + 4, length - 2);
        if (marker == 0xE1 && body.size() >= 6 && std::memcmp(body.data(), "Exif\0\0", 6) == 0) return body;
        pos += 2 + length;
    }
    return {};
}

int exifOrientation(std::span<const uint8_t> jpeg) {
    auto segment = findExifSegment(jpeg);
    if (segment.empty()) return 1;
    ExifData* exif = exif_data_new_from_data(segment.data(), static_cast<unsigned>(segment.size()));
    if (!exif) return 1;
    int orientation = 1;
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2)
        orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif));
    exif_data_unref(exif);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// The DCT scaling factor that makes the decoded image smallest while its longer side still reaches
// `target`; the area filter does the rest with full quality.
tjscalingfactor chooseScaling(int width, int height, int target) {
    tjscalingfactor best{1, 1};
    const int longer = std::max(width, height);
    if (target <= 0 || longer <= target) return best;
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    int bestSide = longer;
    for (int i = 0; i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom) continue;
        int side = TJSCALED(longer, f);
        if (side >= target && side < bestSide) {
            best = f;
            bestSide = side;
        }
    }
    return best;
}

// Adobe writes CMYK JPEGs inverted; this is how every viewer shows them.
void cmykToRgba(RgbaImage& img) {
    uint8_t* p = img.pixels.data();
    for (size_t i = 0, n = img.pixels.size(); i < n; i += 4) {
        unsigned k = p[i + 3];
        for (int c = 0; c < 3; ++c) p[i + c] = static_cast<uint8_t>((p[i + c] * k + 127) / 255);
        p[i + 3] = 255;
    }
}

Result<RgbaImage> decodeJpeg(std::span<const uint8_t> bytes, int maxSize) {
    TjHandle tj(tjInitDecompress());
    if (!tj) return IoError{"cannot start the JPEG decoder"};
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    auto* data = const_cast<unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    if (tjDecompressHeader3(tj.get(), data, size, &width, &height, &subsampling, &colorspace) != 0)
        return IoError{std::string("not a readable JPEG: ") + tjGetErrorStr2(tj.get())};
    if (width <= 0 || height <= 0) return IoError{"JPEG without a size"};
    if (int64_t(width) * height > kMaxImportPixels) return tooLarge(width, height);

    int targetW, targetH;
    fitWithin(width, height, maxSize, targetW, targetH);
    const tjscalingfactor f = chooseScaling(width, height, std::max(targetW, targetH));
    RgbaImage img(TJSCALED(width, f), TJSCALED(height, f));
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    if (tjDecompress2(tj.get(), data, size, img.pixels.data(), img.width, 0, img.height,
                      cmyk ? TJPF_CMYK : TJPF_RGBA, 0) != 0) {
        const char* why = tjGetErrorStr2(tj.get());
        // Damage the decoder can step over is only a warning; a file that ends early leaves part of
        // the picture grey, so it counts as broken.
        if (tjGetErrorCode(tj.get()) == TJERR_FATAL || std::strstr(why, "Premature end"))
            return IoError{std::string("broken JPEG: ") + why};
    }
    if (cmyk) cmykToRgba(img);
    if (img.width != targetW || img.height != targetH) img = resizeArea(img, targetW, targetH, false);
    return applyExifOrientation(std::move(img), exifOrientation(bytes));
}

Result<RgbaImage> decodeWebP(std::span<const uint8_t> bytes, int maxSize) {
    int width = 0, height = 0;
    if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) return IoError{"not a readable WebP image"};
    if (int64_t(width) * height > kMaxImportPixels) return tooLarge(width, height);
    RgbaImage img(width, height);
    if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), img.pixels.data(), img.pixels.size(), width * 4))
        return IoError{"broken or unsupported WebP image"};
    int targetW, targetH;
    fitWithin(width, height, maxSize, targetW, targetH);
    if (targetW != width || targetH != height) img = resizeArea(img, targetW, targetH);
    return img;
}

// PNG rows go one at a time from the decoder into the area downscale, so a large file never exists
// as a whole image in memory.
Result<RgbaImage> decodePng(std::span<const uint8_t> bytes, int maxSize) {
    PngReader reader(bytes);
    if (reader.width() == 0 || reader.height() == 0) return IoError{"broken PNG: " + reader.error()};
    // Two 32-bit sides: their product needs unsigned 64 bits.
    if (uint64_t(reader.width()) * reader.height() > uint64_t(kMaxImportPixels))
        return tooLarge(reader.width(), reader.height());
    if (!reader.ok()) return IoError{"broken PNG: " + reader.error()};
    const int width = int(reader.width()), height = int(reader.height());
    int targetW, targetH;
    fitWithin(width, height, maxSize, targetW, targetH);
    AreaDownscaler downscaler(width, height, targetW, targetH, reader.hasAlpha());
    std::vector<uint8_t> row(size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        if (!reader.readRow(row.data(), PixelFormat::RGBA8)) return IoError{"broken PNG: " + reader.error()};
        downscaler.addRow(row.data());
    }
    return downscaler.finish();
}

}  // namespace

Ref<Picture> pictureFromImage(RgbaImage&& img, bool mipmaps) {
    const size_t stride = size_t(img.width) * 4;
    std::vector<uint8_t> swap(stride);
    for (int top = 0, bottom = img.height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(swap.data(), img.row(top), stride);
        std::memcpy(img.row(top), img.row(bottom), stride);
        std::memcpy(img.row(bottom), swap.data(), stride);
    }
    Ref<Picture> picture = Picture::adopt(img.width, img.height, PixelFormat::RGBA8, std::move(img.pixels), mipmaps);
    if (picture) picture->apply();
    return picture;
}

namespace {

Ref<Picture> fail(const std::string& label, const std::string& reason) {
    Log::line("Cannot load image " + label + ": " + reason);
    return {};
}

}  // namespace

ImageKind sniffImageKind(std::span<const uint8_t> b) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return ImageKind::Jpeg;
    if (b.size() >= 8 && std::memcmp(b.data(), png, 8) == 0) return ImageKind::Png;
    if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WEBP", 4) == 0)
        return ImageKind::WebP;
    return ImageKind::Unknown;
}

Result<RgbaImage> decodeImage(std::span<const uint8_t> bytes, int maxSize) {
    switch (sniffImageKind(bytes)) {
        case ImageKind::Jpeg: return decodeJpeg(bytes, maxSize);
        case ImageKind::WebP: return decodeWebP(bytes, maxSize);
        case ImageKind::Png: return decodePng(bytes, maxSize);
        case ImageKind::Unknown: break;
    }
    return IoError{bytes.empty() ? "empty file" : "not a JPEG, PNG or WebP image"};
}

Ref<Picture> loadImageFromBytes(std::span<const uint8_t> bytes, int maxSize, const std::string& label, bool mipmaps) {
    auto img = decodeImage(bytes, maxSize);
    if (!img) return fail(label, img.reason());
    Ref<Picture> picture = pictureFromImage(std::move(*img), mipmaps);
    if (!picture) return fail(label, "out of memory");
    return picture;
}

Result<RgbaImage> readImageFile(const std::string& path, int maxSize) {
    if (path.empty()) return IoError{"no path given"};
    auto bytes = readWholeFile(path, kMaxImportFileBytes);
    if (!bytes) return bytes.error();
    return decodeImage(*bytes, maxSize);
}

Ref<Picture> loadImage(const std::string& path, int maxSize, bool mipmaps) {
    auto img = readImageFile(path, maxSize);
    if (!img) return fail(path.empty() ? "\"\"" : path, img.reason());
    Ref<Picture> picture = pictureFromImage(std::move(*img), mipmaps);
    if (!picture) return fail(path, "out of memory");
    return picture;
}

Result<std::vector<uint8_t>> encodeJpeg(const RgbaImage& image, int quality) {
    if (image.width <= 0 || image.height <= 0) return IoError{"empty image"};
    TjHandle tj(tjInitCompress());
    if (!tj) return IoError{"cannot start the JPEG encoder"};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tjCompress2(tj.get(), image.pixels.data(), image.width, 0, image.height, TJPF_RGBA, &out, &size, TJSAMP_420,
                    quality, 0) != 0) {
        std::string why = tjGetErrorStr2(tj.get());
        tjFree(out);
        return IoError{"cannot encode JPEG: " + why};
    }
    std::vector<uint8_t> bytes(out, out + size);
    tjFree(out);
    return bytes;
}

}  // namespace gz
