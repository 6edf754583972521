#include "platform/services/ImageImport.h"

#include <libexif/exif-data.h>
#include <libheif/heif.h>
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
    int targetW, targetH;
    fitWithin(width, height, maxSize, targetW, targetH);
    // The decoder's own rescaler averages each output pixel's box of source pixels as it goes, so a
    // large WebP never needs a full-size buffer: memory stays near the output size.
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return IoError{"WebP decoder unavailable"};
    RgbaImage img(targetW, targetH);
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = img.pixels.data();
    config.output.u.RGBA.stride = targetW * 4;
    config.output.u.RGBA.size = img.pixels.size();
    if (targetW != width || targetH != height) {
        config.options.use_scaling = 1;
        config.options.scaled_width = targetW;
        config.options.scaled_height = targetH;
    }
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return IoError{"broken or unsupported WebP image"};
    return img;
}

struct HeifContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HeifHandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct HeifImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

// HEIC, HEIF and AVIF: the primary image, turned and mirrored as the file's own properties say (an
// EXIF orientation inside the file is not applied on top: it describes the same turn).
Result<RgbaImage> decodeHeif(std::span<const uint8_t> bytes, int maxSize) {
    std::unique_ptr<heif_context, HeifContextDeleter> ctx(heif_context_alloc());
    if (!ctx) return IoError{"cannot start the HEIF decoder"};
    heif_error err = heif_context_read_from_memory_without_copy(ctx.get(), bytes.data(), bytes.size(), nullptr);
    if (err.code != heif_error_Ok) return IoError{std::string("broken HEIF image: ") + err.message};
    heif_image_handle* rawHandle = nullptr;
    err = heif_context_get_primary_image_handle(ctx.get(), &rawHandle);
    std::unique_ptr<heif_image_handle, HeifHandleDeleter> handle(rawHandle);
    if (err.code != heif_error_Ok) return IoError{std::string("broken HEIF image: ") + err.message};
    const int64_t w = heif_image_handle_get_width(handle.get()), h = heif_image_handle_get_height(handle.get());
    if (w <= 0 || h <= 0) return IoError{"HEIF image without a size"};
    if (w * h > kMaxImportPixels) return tooLarge(w, h);
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    heif_image* rawImage = nullptr;
    // RGBA also without an alpha plane (then opaque), so rows go to the downscale as they are.
    err = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    std::unique_ptr<heif_image, HeifImageDeleter> image(rawImage);
    if (err.code != heif_error_Ok) return IoError{std::string("broken HEIF image: ") + err.message};
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0) return IoError{"broken HEIF image: no pixels"};
    int targetW, targetH;
    fitWithin(width, height, maxSize, targetW, targetH);
    AreaDownscaler downscaler(width, height, targetW, targetH, alpha);
    for (int y = 0; y < height; ++y) downscaler.addRow(plane + size_t(y) * stride);
    return downscaler.finish();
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
    // An ISO base media file whose ftyp box names a HEIF or AVIF brand, as major or compatible brand.
    if (b.size() >= 16 && std::memcmp(b.data() + 4, "ftyp", 4) == 0) {
        static const char* const brands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm",
                                             "hevs", "mif1", "msf1", "avif", "avis"};
        const size_t boxEnd = std::min<size_t>(b.size(), (size_t(b[0]) << 24) | (size_t(b[1]) << 16) |
                                                             (size_t(b[2]) << 8) | b[3]);
        for (size_t at = 8; at + 4 <= boxEnd; at += at == 8 ? 8 : 4)  // major brand, minor version, compatible
            for (const char* brand : brands)
                if (std::memcmp(b.data() + at, brand, 4) == 0) return ImageKind::Heif;
    }
    return ImageKind::Unknown;
}

Result<RgbaImage> decodeImage(std::span<const uint8_t> bytes, int maxSize) {
    switch (sniffImageKind(bytes)) {
        case ImageKind::Jpeg: return decodeJpeg(bytes, maxSize);
        case ImageKind::WebP: return decodeWebP(bytes, maxSize);
        case ImageKind::Png: return decodePng(bytes, maxSize);
        case ImageKind::Heif: return decodeHeif(bytes, maxSize);
        case ImageKind::Unknown: break;
    }
    return IoError{bytes.empty() ? "empty file" : "not a JPEG, PNG, WebP, HEIC or AVIF image"};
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
