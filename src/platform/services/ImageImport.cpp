#include "platform/services/ImageImport.h"

#include <libexif/exif-data.h>
#include <libheif/heif.h>
#include <turbojpeg.h>
// After <cstdio>: the decoder's header needs FILE.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <webp/decode.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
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

bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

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

// The DCT scale (n/8) that makes the decoded image smallest while its longer side still reaches
// `target`; the area filter does the rest with full quality.
int chooseScaleNum(int width, int height, int target) {
    const int longer = std::max(width, height);
    if (target <= 0 || longer <= target) return 8;
    for (int num = 1; num < 8; ++num)
        if ((int64_t(longer) * num + 7) / 8 >= target) return num;
    return 8;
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

// The start-of-scan markers in the file, walking the segments and skipping each scan's entropy-coded
// data; stops counting past `limit`. A file with thousands of tiny scans costs a full pass of the
// coefficients each, so it is refused from this count before any decoding.
int countJpegScans(std::span<const uint8_t> jpeg, int limit) {
    int scans = 0;
    size_t pos = 2;
    while (pos + 4 <= jpeg.size() && scans <= limit) {
        if (jpeg[pos] != 0xFF) return scans;
        const uint8_t marker = jpeg[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xD9) return scans;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            pos += 2;
            continue;
        }
        const size_t length = (size_t(jpeg[pos + 2]) << 8) | jpeg[pos + 3];
        if (length < 2) return scans;
        pos += 2 + length;
        if (marker != 0xDA) continue;
        ++scans;
        // Entropy-coded data runs to the next marker other than a stuffed zero or a restart.
        while (pos + 1 < jpeg.size()) {
            if (jpeg[pos] == 0xFF) {
                const uint8_t next = jpeg[pos + 1];
                if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7)) break;
                pos += next == 0xFF ? 1 : 2;
                continue;
            }
            ++pos;
        }
    }
    return scans;
}

// The decoder's state that its callbacks reach: errors jump back to the decode, warnings are noted
// by their code, the progress hook cancels and caps the scans.
struct JpegSession {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    jmp_buf failed{};
    std::string message;
    bool fileEnded = false;
    bool dataCutShort = false;
    const std::atomic<bool>* cancel = nullptr;
    RgbaImage image;
};

JpegSession& sessionOf(j_common_ptr info) { return *static_cast<JpegSession*>(info->client_data); }

[[noreturn]] void jpegFail(j_common_ptr info, std::string message) {
    JpegSession& s = sessionOf(info);
    s.message = std::move(message);
    std::longjmp(s.failed, 1);
}

[[noreturn]] void jpegErrorExit(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    jpegFail(info, text);
}

void jpegMessage(j_common_ptr info, int level) {
    // Warnings are not errors, as in every other decoder, except when the file ended (the source
    // then hands the decoder an end marker) while a scan still wanted data: the rest of the picture
    // would be grey. A file that only lacks its end marker ends after all its data, which is fine.
    if (level != -1) return;
    JpegSession& s = sessionOf(info);
    if (info->err->msg_code == JWRN_JPEG_EOF) s.fileEnded = true;
    if (info->err->msg_code == JWRN_HIT_MARKER && s.fileEnded) s.dataCutShort = true;
}

void jpegProgress(j_common_ptr info) {
    JpegSession& s = sessionOf(info);
    if (cancelled(s.cancel)) jpegFail(info, "cancelled");
    if (s.info.input_scan_number > kMaxJpegScans) jpegFail(info, "more than " + std::to_string(kMaxJpegScans) + " scans");
}

IoError brokenJpeg(const std::string& why) { return IoError{"broken JPEG: " + why}; }

// One decode; everything the jumps may leave half done lives in `s`, so nothing is lost when an
// error jumps back here.
Result<RgbaImage> decodeJpegInto(JpegSession& s, std::span<const uint8_t> bytes, int maxSize) {
    jpeg_decompress_struct& info = s.info;
    info.err = jpeg_std_error(&s.errors);
    s.errors.error_exit = jpegErrorExit;
    s.errors.emit_message = jpegMessage;
    s.progress.progress_monitor = jpegProgress;
    if (setjmp(s.failed)) {
        jpeg_destroy_decompress(&info);
        if (s.message == "cancelled") return IoError{"cancelled"};
        return brokenJpeg(s.message);
    }
    jpeg_create_decompress(&info);
    info.client_data = &s;
    info.progress = &s.progress;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) jpegFail(j_common_ptr(&info), "no image in the file");
    const int width = int(info.image_width), height = int(info.image_height);
    if (width <= 0 || height <= 0) jpegFail(j_common_ptr(&info), "no size");
    if (int64_t(width) * height > kMaxImportPixels) {
        jpeg_destroy_decompress(&info);
        return tooLarge(width, height);
    }
    int targetW, targetH;
    fitWithin(width, height, maxSize, targetW, targetH);
    info.scale_num = unsigned(chooseScaleNum(width, height, std::max(targetW, targetH)));
    info.scale_denom = 8;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_calc_output_dimensions(&info);
    s.image = RgbaImage(int(info.output_width), int(info.output_height));
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[16];
        const unsigned n = std::min(16u, info.output_height - info.output_scanline);
        for (unsigned i = 0; i < n; ++i) rows[i] = s.image.row(int(info.output_scanline + i));
        jpeg_read_scanlines(&info, rows, n);
    }
    jpeg_destroy_decompress(&info);
    if (s.dataCutShort) return brokenJpeg("the image data ends before the picture does");
    if (cmyk) cmykToRgba(s.image);
    RgbaImage img = std::move(s.image);
    if (img.width != targetW || img.height != targetH) img = resizeArea(img, targetW, targetH, false);
    return img;
}

Result<RgbaImage> decodeJpeg(std::span<const uint8_t> bytes, int maxSize, const std::atomic<bool>* cancel) {
    if (countJpegScans(bytes, kMaxJpegScans) > kMaxJpegScans)
        return brokenJpeg("more than " + std::to_string(kMaxJpegScans) + " scans");
    auto s = std::make_unique<JpegSession>();
    s->cancel = cancel;
    auto img = decodeJpegInto(*s, bytes, maxSize);
    if (!img) return img;
    return applyExifOrientation(std::move(*img), exifOrientation(bytes));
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

constexpr int kMaxHeifSide = 20000;

struct HeifContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HeifHandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct HeifImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

// Bits of an H.265 parameter set, its emulation-prevention bytes (00 00 03) already dropped.
class NalBits {
public:
    explicit NalBits(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    bool ok() const { return ok_; }
    uint32_t bits(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (pos_ >= bytes_.size() * 8) {
                ok_ = false;
                return 0;
            }
            v = (v << 1) | ((bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1u);
            ++pos_;
        }
        return v;
    }
    void skip(size_t n) { pos_ += n; }
    // Exp-Golomb, as the parameter sets write their sizes.
    uint32_t ue() {
        int zeros = 0;
        while (ok_ && bits(1) == 0)
            if (++zeros > 31) ok_ = false;
        return ok_ ? (uint32_t(1) << zeros) - 1 + bits(zeros) : 0;
    }

private:
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// The picture size a sequence parameter set NAL unit declares (0 x 0 when it cannot be read).
std::pair<int64_t, int64_t> hevcSpsSize(std::span<const uint8_t> nal) {
    std::vector<uint8_t> rbsp;
    for (size_t i = 2, zeros = 0; i < nal.size(); ++i) {  // after the two-byte NAL header
        if (zeros >= 2 && nal[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = nal[i] == 0 ? zeros + 1 : 0;
        rbsp.push_back(nal[i]);
    }
    NalBits b(std::move(rbsp));
    b.skip(4);  // video parameter set id
    const uint32_t subLayers = b.bits(3);
    b.skip(1);
    b.skip(88 + 8);  // general profile, tier and level
    uint32_t profilePresent = 0, levelPresent = 0;
    for (uint32_t i = 0; i < subLayers; ++i) {
        profilePresent |= b.bits(1) << i;
        levelPresent |= b.bits(1) << i;
    }
    if (subLayers > 0) b.skip(2 * (8 - subLayers));
    for (uint32_t i = 0; i < subLayers; ++i) {
        if (profilePresent & (1u << i)) b.skip(88);
        if (levelPresent & (1u << i)) b.skip(8);
    }
    b.ue();  // sequence parameter set id
    if (b.ue() == 3) b.skip(1);  // chroma format; separate colour planes
    const int64_t w = b.ue(), h = b.ue();
    return b.ok() ? std::pair{w, h} : std::pair<int64_t, int64_t>{0, 0};
}

// The largest picture any H.265 configuration box (hvcC) in the file declares. The decoder sizes its
// buffers by these, whatever the file's own properties claim.
std::pair<int64_t, int64_t> largestHevcPicture(std::span<const uint8_t> file) {
    std::pair<int64_t, int64_t> largest{0, 0};
    for (size_t at = 4; at + 4 <= file.size(); ++at) {
        if (std::memcmp(file.data() + at, "hvcC", 4) != 0) continue;
        const size_t size = (size_t(file[at - 4]) << 24) | (size_t(file[at - 3]) << 16) |
                            (size_t(file[at - 2]) << 8) | file[at - 1];
        if (size < 8 + 23 || at - 4 + size > file.size()) continue;
        std::span<const uint8_t> box = file.subspan(at + 4, size - 8);
        size_t pos = 23;
        for (int arrays = box[22]; arrays > 0 && pos + 3 <= box.size(); --arrays) {
            const int type = box[pos] & 0x3f;
            int count = (box[pos + 1] << 8) | box[pos + 2];
            pos += 3;
            for (; count > 0 && pos + 2 <= box.size(); --count) {
                const size_t length = (size_t(box[pos]) << 8) | box[pos + 1];
                pos += 2;
                if (pos + length > box.size()) break;
                if (type == 33) {
                    auto [w, h] = hevcSpsSize(box.subspan(pos, length));
                    if (w * h > largest.first * largest.second) largest = {w, h};
                }
                pos += length;
            }
        }
    }
    return largest;
}

// HEIC, HEIF and AVIF: the primary image, turned and mirrored as the file's own properties say (an
// EXIF orientation inside the file is not applied on top: it describes the same turn).
Result<RgbaImage> decodeHeif(std::span<const uint8_t> bytes, int maxSize, const std::atomic<bool>* cancel) {
    std::unique_ptr<heif_context, HeifContextDeleter> ctx(heif_context_alloc());
    if (!ctx) return IoError{"cannot start the HEIF decoder"};
    // Every image in the file (tiles, alpha, thumbnails too) is refused past this side while the
    // file is read, before any of it is decoded; wider than any photo the pixel rule lets through
    // in practice, far below the library's default.
    heif_context_set_maximum_image_size_limit(ctx.get(), kMaxHeifSide);
    heif_error err = heif_context_read_from_memory_without_copy(ctx.get(), bytes.data(), bytes.size(), nullptr);
    if (err.code != heif_error_Ok) return IoError{std::string("broken HEIF image: ") + err.message};
    heif_image_handle* rawHandle = nullptr;
    err = heif_context_get_primary_image_handle(ctx.get(), &rawHandle);
    std::unique_ptr<heif_image_handle, HeifHandleDeleter> handle(rawHandle);
    if (err.code != heif_error_Ok) return IoError{std::string("broken HEIF image: ") + err.message};
    const int64_t w = heif_image_handle_get_width(handle.get()), h = heif_image_handle_get_height(handle.get());
    if (w <= 0 || h <= 0) return IoError{"HEIF image without a size"};
    if (w * h > kMaxImportPixels) return tooLarge(w, h);
    // The coded size decides what decoding costs; the shown size may be a small crop of it.
    const int64_t codedW = heif_image_handle_get_ispe_width(handle.get());
    const int64_t codedH = heif_image_handle_get_ispe_height(handle.get());
    if (codedW * codedH > kMaxImportPixels) return tooLarge(codedW, codedH);
    // A stream may code a far larger picture than the properties say; the decoder would allocate for
    // it before anyone could compare. Coded sizes round up to whole coding blocks (64 at most).
    if (auto [streamW, streamH] = largestHevcPicture(bytes); streamW > codedW + 64 || streamH > codedH + 64)
        return IoError{"broken HEIF image: its data codes " + std::to_string(streamW) + "x" + std::to_string(streamH) +
                       " pixels, the file says " + std::to_string(codedW) + "x" + std::to_string(codedH)};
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
    for (int y = 0; y < height; ++y) {
        if (cancelled(cancel)) return IoError{"cancelled"};
        downscaler.addRow(plane + size_t(y) * stride);
    }
    return downscaler.finish();
}

// PNG rows go one at a time from the decoder into the area downscale, so a large file never exists
// as a whole image in memory.
Result<RgbaImage> decodePng(std::span<const uint8_t> bytes, int maxSize, const std::atomic<bool>* cancel) {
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
        if (cancelled(cancel)) return IoError{"cancelled"};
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

Result<RgbaImage> decodeImage(std::span<const uint8_t> bytes, int maxSize, const std::atomic<bool>* cancel) {
    switch (sniffImageKind(bytes)) {
        case ImageKind::Jpeg: return decodeJpeg(bytes, maxSize, cancel);
        case ImageKind::WebP: return decodeWebP(bytes, maxSize);
        case ImageKind::Png: return decodePng(bytes, maxSize, cancel);
        case ImageKind::Heif: return decodeHeif(bytes, maxSize, cancel);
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

Result<RgbaImage> readImageFile(const std::string& path, int maxSize, const std::atomic<bool>* cancel) {
    if (path.empty()) return IoError{"no path given"};
    auto bytes = readWholeFile(path, kMaxImportFileBytes);
    if (!bytes) return bytes.error();
    return decodeImage(*bytes, maxSize, cancel);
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
