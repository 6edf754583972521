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
#include <array>
#include <atomic>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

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

// What a decode shares with the thread that waits for it: the flag that stops it and the count of
// steps (rows, scans, coded rows) it has done, which grows at every point where it looks at the flag.
struct DecodeWatch {
    const std::atomic<bool>* cancel = nullptr;
    std::atomic<int64_t>* steps = nullptr;
    // One step done; true when the decode is to stop.
    bool stop() const {
        if (steps) steps->fetch_add(1, std::memory_order_relaxed);
        return cancel && cancel->load(std::memory_order_relaxed);
    }
};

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
    DecodeWatch watch;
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
    if (s.watch.stop()) jpegFail(info, "cancelled");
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

Result<RgbaImage> decodeJpeg(std::span<const uint8_t> bytes, int maxSize, const DecodeWatch& watch) {
    if (countJpegScans(bytes, kMaxJpegScans) > kMaxJpegScans)
        return brokenJpeg("more than " + std::to_string(kMaxJpegScans) + " scans");
    auto s = std::make_unique<JpegSession>();
    s->watch = watch;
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

// A coded picture as its stream declares it: the size the decoder allocates for, and how its colour
// samples are laid out (chroma 0 grey, 1 4:2:0, 2 4:2:2, 3 4:4:4).
struct CodedPicture {
    int64_t width = 0, height = 0;
    int chroma = 1;
    bool operator<(const CodedPicture& o) const {
        // The larger picture; of two the same size the one in colour (an alpha plane is grey).
        if (width * height != o.width * o.height) return width * height < o.width * o.height;
        return (chroma == 0) > (o.chroma == 0);
    }
};

uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// Every box of the configuration kind `fourcc` in the file, found by its tag wherever it sits (the
// property container nests them), with its body.
template <class Visit>
void forEachTaggedBox(std::span<const uint8_t> file, const char* fourcc, Visit visit) {
    for (size_t at = 4; at + 4 <= file.size(); ++at) {
        if (std::memcmp(file.data() + at, fourcc, 4) != 0) continue;
        const size_t size = be32(file.data() + at - 4);
        if (size < 8 || size > file.size() - (at - 4)) continue;
        visit(file.subspan(at + 4, size - 8));
    }
}

// The pictures the H.265 configuration boxes (hvcC) in the file declare.
void hevcPictures(std::span<const uint8_t> file, std::vector<CodedPicture>& out) {
    forEachTaggedBox(file, "hvcC", [&](std::span<const uint8_t> box) {
        if (box.size() < 23) return;
        const int chroma = box[16] & 3;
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
                    out.push_back({w, h, chroma});
                }
                pos += length;
            }
        }
    });
}

// The maximum frame size an AV1 sequence header OBU's payload declares (0 x 0 when unreadable).
std::pair<int64_t, int64_t> av1SequenceSize(std::span<const uint8_t> payload) {
    NalBits b(std::vector<uint8_t>(payload.begin(), payload.end()));
    b.skip(3);  // profile
    b.skip(1);  // still picture
    if (b.bits(1)) {  // reduced still picture header
        b.skip(5);  // level
    } else {
        uint32_t bufferDelayLength = 0;
        const bool decoderModel = [&] {
            if (b.bits(1)) {  // timing info
                b.skip(64);
                if (b.bits(1)) {  // equal picture interval: uvlc
                    int zeros = 0;
                    while (b.ok() && b.bits(1) == 0) ++zeros;
                    if (zeros < 32) b.skip(size_t(zeros));
                }
                if (b.bits(1)) {  // decoder model info
                    bufferDelayLength = b.bits(5) + 1;
                    b.skip(32 + 5 + 5);
                    return true;
                }
            }
            return false;
        }();
        const bool initialDisplayDelay = b.bits(1);
        for (uint32_t op = 0, count = b.bits(5) + 1; op < count && b.ok(); ++op) {
            b.skip(12);  // operating point idc
            if (b.bits(5) > 7) b.skip(1);  // level, tier
            if (decoderModel && b.bits(1)) b.skip(2 * bufferDelayLength + 1);
            if (initialDisplayDelay && b.bits(1)) b.skip(4);
        }
    }
    const int widthBits = int(b.bits(4)) + 1, heightBits = int(b.bits(4)) + 1;
    const int64_t w = int64_t(b.bits(widthBits)) + 1, h = int64_t(b.bits(heightBits)) + 1;
    return b.ok() ? std::pair{w, h} : std::pair<int64_t, int64_t>{0, 0};
}

// The sequence headers among the OBUs of `data` (configuration OBUs, or an item's coded data: a
// later one would make the decoder start over at its size, so every one counts).
void av1SequenceHeaders(std::span<const uint8_t> data, int chroma, std::vector<CodedPicture>& out) {
    size_t pos = 0;
    while (pos < data.size()) {
        const uint8_t header = data[pos];
        const int type = (header >> 3) & 15;
        size_t at = pos + 1 + ((header & 4) ? 1 : 0);  // extension byte
        size_t size = data.size() - std::min(at, data.size());
        if (header & 2) {  // size field, leb128
            size = 0;
            for (int i = 0; i < 8; ++i, ++at) {
                if (at >= data.size()) return;
                size |= size_t(data[at] & 0x7f) << (7 * i);
                if (!(data[at] & 0x80)) {
                    ++at;
                    break;
                }
            }
        }
        if (at > data.size() || size > data.size() - at) return;
        if (type == 1) {
            auto [w, h] = av1SequenceSize(data.subspan(at, std::min<size_t>(size, 64)));  // its sizes come early
            out.push_back({w, h, chroma});
        }
        pos = at + size;
    }
}

// Reads a big-endian number of 0, 4 or 8 bytes.
bool readSized(std::span<const uint8_t> b, size_t& pos, int bytes, uint64_t& value) {
    value = 0;
    if (bytes != 0 && bytes != 4 && bytes != 8) return false;
    if (pos + size_t(bytes) > b.size()) return false;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | b[pos++];
    return true;
}

// The parts of a HEIF file's meta box the import reads itself: the items with their kinds and the
// first extent of their data, which images a grid is made of, and each item's properties. Whatever
// cannot be read is left out; the library reads the file again in full.
struct HeifMeta {
    struct Item {
        uint32_t id = 0;
        std::array<char, 4> type{};
        size_t hiddenFlagAt = 0;  // the byte of the file whose lowest bit hides the item (0: none)
        std::span<const uint8_t> data;  // the first extent
        std::vector<uint8_t> joined;     // all extents, of H.265 and AV1 items only
        std::vector<uint32_t> tiles;  // a grid's images, row by row
        std::vector<int> properties;  // indices into `properties`, in the order they apply
    };
    struct Property {
        std::array<char, 4> type{};
        std::span<const uint8_t> body;
    };
    uint32_t primary = 0;
    std::vector<Item> items;
    std::vector<Property> properties;

    Item* item(uint32_t id) {
        for (Item& i : items)
            if (i.id == id) return &i;
        return nullptr;
    }
    // The property of `kind` among the item's, or none.
    std::optional<std::span<const uint8_t>> property(const Item& item, const char* kind) const {
        for (int index : item.properties)
            if (std::memcmp(properties[size_t(index)].type.data(), kind, 4) == 0) return properties[size_t(index)].body;
        return std::nullopt;
    }

    static HeifMeta read(std::span<const uint8_t> file);
};

template <class Visit>
void forEachChildBox(std::span<const uint8_t> b, Visit visit) {
    for (size_t pos = 0; pos + 8 <= b.size();) {
        uint64_t size = be32(b.data() + pos);
        size_t header = 8;
        if (size == 1) {
            if (pos + 16 > b.size()) return;
            size = (uint64_t(be32(b.data() + pos + 8)) << 32) | be32(b.data() + pos + 12);
            header = 16;
        } else if (size == 0) {
            size = b.size() - pos;
        }
        if (size < header || size > b.size() - pos) return;
        visit(reinterpret_cast<const char*>(b.data() + pos + 4), b.subspan(pos + header, size_t(size) - header));
        pos += size_t(size);
    }
}

HeifMeta HeifMeta::read(std::span<const uint8_t> file) {
    HeifMeta meta;
    std::span<const uint8_t> body, iinf, iloc, idat, iref, iprp;
    forEachChildBox(file, [&](const char* type, std::span<const uint8_t> b) {
        if (std::memcmp(type, "meta", 4) == 0 && b.size() >= 4 && body.empty()) body = b.subspan(4);
    });
    forEachChildBox(body, [&](const char* type, std::span<const uint8_t> b) {
        if (std::memcmp(type, "iinf", 4) == 0) iinf = b;
        if (std::memcmp(type, "iloc", 4) == 0) iloc = b;
        if (std::memcmp(type, "idat", 4) == 0) idat = b;
        if (std::memcmp(type, "iref", 4) == 0) iref = b;
        if (std::memcmp(type, "iprp", 4) == 0) iprp = b;
        if (std::memcmp(type, "pitm", 4) == 0 && b.size() >= 6)
            meta.primary = b[0] == 0 ? (uint32_t(b[4]) << 8) | b[5] : b.size() >= 8 ? be32(b.data() + 4) : 0;
    });
    if (iinf.size() >= 6) {
        const size_t first = iinf[0] == 0 ? 6 : 8;
        if (first <= iinf.size())
            forEachChildBox(iinf.subspan(first), [&](const char* type, std::span<const uint8_t> infe) {
                if (std::memcmp(type, "infe", 4) != 0 || infe.size() < 4 || infe[0] < 2) return;
                const size_t idBytes = infe[0] == 2 ? 2 : 4;
                if (infe.size() < 4 + idBytes + 2 + 4) return;
                Item item;
                item.id = idBytes == 2 ? (uint32_t(infe[4]) << 8) | infe[5] : be32(infe.data() + 4);
                std::memcpy(item.type.data(), infe.data() + 4 + idBytes + 2, 4);
                item.hiddenFlagAt = size_t(infe.data() + 3 - file.data());
                meta.items.push_back(item);
            });
    }
    if (iloc.size() >= 8) {
        const int version = iloc[0];
        const int offsetSize = iloc[4] >> 4, lengthSize = iloc[4] & 15, baseSize = iloc[5] >> 4;
        const int indexSize = version == 1 || version == 2 ? iloc[5] & 15 : 0;
        size_t pos = 6;
        uint64_t count = 0;
        if (version < 2) {
            count = (uint64_t(iloc[pos]) << 8) | iloc[pos + 1], pos += 2;
        } else if (!readSized(iloc, pos, 4, count)) {
            count = 0;
        }
        for (uint64_t n = 0; n < count; ++n) {
            uint64_t id = 0, method = 0, base = 0, extents = 0, skip = 0;
            if (version < 2) {
                if (pos + 2 > iloc.size()) break;
                id = (uint64_t(iloc[pos]) << 8) | iloc[pos + 1], pos += 2;
            } else if (!readSized(iloc, pos, 4, id)) {
                break;
            }
            if (version >= 1) {
                if (pos + 2 > iloc.size()) break;
                method = iloc[pos + 1] & 15, pos += 2;
            }
            pos += 2;  // data reference index
            if (!readSized(iloc, pos, baseSize, base) || pos + 2 > iloc.size()) break;
            extents = (uint64_t(iloc[pos]) << 8) | iloc[pos + 1], pos += 2;
            bool ok = true;
            for (uint64_t e = 0; e < extents && ok; ++e) {
                uint64_t offset = 0, length = 0;
                ok = readSized(iloc, pos, indexSize, skip) && readSized(iloc, pos, offsetSize, offset) &&
                     readSized(iloc, pos, lengthSize, length);
                Item* item = meta.item(uint32_t(id));
                if (!ok || !item) continue;
                const std::span<const uint8_t> source = method == 0 ? file : method == 1 ? idat : std::span<const uint8_t>{};
                if (base > source.size() || offset > source.size() - base) continue;
                const size_t start = size_t(base + offset), available = source.size() - start;
                const auto extent = source.subspan(start, length == 0 || length > available ? available : size_t(length));
                if (e == 0) item->data = extent;
                if ((std::memcmp(item->type.data(), "av01", 4) == 0 || std::memcmp(item->type.data(), "hvc1", 4) == 0) &&
                    item->joined.size() + extent.size() <= file.size())
                    item->joined.insert(item->joined.end(), extent.begin(), extent.end());
            }
            if (!ok) break;
        }
    }
    if (iref.size() >= 4) {
        const size_t idBytes = iref[0] == 0 ? 2 : 4;
        auto id = [&](std::span<const uint8_t> b, size_t at) {
            return idBytes == 2 ? (uint32_t(b[at]) << 8) | b[at + 1] : be32(b.data() + at);
        };
        forEachChildBox(iref.subspan(4), [&](const char* type, std::span<const uint8_t> ref) {
            if (std::memcmp(type, "dimg", 4) != 0 || ref.size() < idBytes + 2) return;
            Item* from = meta.item(id(ref, 0));
            const size_t count = (size_t(ref[idBytes]) << 8) | ref[idBytes + 1];
            if (!from || ref.size() < idBytes + 2 + count * idBytes) return;
            for (size_t i = 0; i < count; ++i) from->tiles.push_back(id(ref, idBytes + 2 + i * idBytes));
        });
    }
    forEachChildBox(iprp, [&](const char* type, std::span<const uint8_t> b) {
        if (std::memcmp(type, "ipco", 4) == 0 && meta.properties.empty())
            forEachChildBox(b, [&](const char* kind, std::span<const uint8_t> property) {
                Property p;
                std::memcpy(p.type.data(), kind, 4);
                p.body = property;
                meta.properties.push_back(p);
            });
    });
    forEachChildBox(iprp, [&](const char* type, std::span<const uint8_t> ipma) {
        if (std::memcmp(type, "ipma", 4) != 0 || ipma.size() < 8) return;
        const bool wideIds = ipma[0] >= 1, wideIndices = ipma[3] & 1;
        size_t pos = 8;
        for (uint32_t n = be32(ipma.data() + 4); n > 0; --n) {
            if (pos + (wideIds ? 5 : 3) > ipma.size()) return;
            const uint32_t id = wideIds ? be32(ipma.data() + pos) : (uint32_t(ipma[pos]) << 8) | ipma[pos + 1];
            pos += wideIds ? 4 : 2;
            int count = ipma[pos++];
            Item* item = meta.item(id);
            for (; count > 0; --count) {
                if (pos + (wideIndices ? 2 : 1) > ipma.size()) return;
                const int index = wideIndices ? ((ipma[pos] & 0x7f) << 8) | ipma[pos + 1] : ipma[pos] & 0x7f;
                pos += wideIndices ? 2 : 1;
                if (item && index >= 1 && size_t(index) <= meta.properties.size()) item->properties.push_back(index - 1);
            }
        }
    });
    return meta;
}

// The pictures the file's H.265 and AV1 streams code, by their own headers: the decoder sizes its
// buffers by these, whatever the file's properties claim.
std::vector<CodedPicture> codedPictures(std::span<const uint8_t> file) {
    std::vector<CodedPicture> pictures;
    hevcPictures(file, pictures);
    // An H.265 item's data may carry parameter sets of its own, which the decoder takes as well: its
    // NAL units, each after a length of the size the configuration gives.
    int hevcChroma = pictures.empty() ? 1 : pictures.front().chroma, lengthBytes = 4;
    forEachTaggedBox(file, "hvcC", [&](std::span<const uint8_t> box) {
        if (box.size() >= 23) lengthBytes = (box[21] & 3) + 1;
    });
    int av1Chroma = 1;
    forEachTaggedBox(file, "av1C", [&](std::span<const uint8_t> box) {
        if (box.size() < 4) return;
        const bool mono = box[2] & 0x10, subX = box[2] & 8, subY = box[2] & 4;
        av1Chroma = mono ? 0 : subX && subY ? 1 : subX ? 2 : 3;
        av1SequenceHeaders(box.subspan(4), av1Chroma, pictures);
    });
    // The item's data starts with its sequence header, where av1C carries none.
    for (const auto& item : HeifMeta::read(file).items) {
        if (std::memcmp(item.type.data(), "av01", 4) == 0) av1SequenceHeaders(item.joined, av1Chroma, pictures);
        if (std::memcmp(item.type.data(), "hvc1", 4) != 0 || lengthBytes == 3) continue;
        for (size_t pos = 0; pos + size_t(lengthBytes) <= item.joined.size();) {
            size_t length = 0;
            for (int i = 0; i < lengthBytes; ++i) length = (length << 8) | item.joined[pos + size_t(i)];
            pos += size_t(lengthBytes);
            if (length > item.joined.size() - pos) break;
            if (length >= 2 && ((item.joined[pos] >> 1) & 0x3f) == 33) {
                auto [w, h] = hevcSpsSize(std::span<const uint8_t>(item.joined).subspan(pos, std::min<size_t>(length, 256)));
                pictures.push_back({w, h, hevcChroma});
            }
            pos += length;
        }
    }
    return pictures;
}

// Rows of a decoded HEIF image as RGBA, whatever layout of 8-bit samples the decoder gave: Y'CbCr
// with its chroma planes at full, half or quarter size (each chroma sample covering its block, as
// the library's own conversion does), grey, or RGB(A) already interleaved.
class HeifRows {
public:
    static std::optional<HeifRows> of(const heif_image* image) {
        HeifRows r;
        r.chroma_ = heif_image_get_chroma_format(image);
        const heif_colorspace space = heif_image_get_colorspace(image);
        auto plane = [&](heif_channel channel, Plane& p) {
            if (!heif_image_has_channel(image, channel) || heif_image_get_bits_per_pixel_range(image, channel) != 8)
                return false;
            p.data = heif_image_get_plane_readonly(image, channel, &p.stride);
            return p.data != nullptr;
        };
        if (space == heif_colorspace_RGB &&
            (r.chroma_ == heif_chroma_interleaved_RGB || r.chroma_ == heif_chroma_interleaved_RGBA)) {
            if (!plane(heif_channel_interleaved, r.y_)) return std::nullopt;
            r.width_ = heif_image_get_width(image, heif_channel_interleaved);
            r.height_ = heif_image_get_height(image, heif_channel_interleaved);
        } else if (space == heif_colorspace_YCbCr &&
                   (r.chroma_ == heif_chroma_420 || r.chroma_ == heif_chroma_422 || r.chroma_ == heif_chroma_444)) {
            if (!plane(heif_channel_Y, r.y_) || !plane(heif_channel_Cb, r.cb_) || !plane(heif_channel_Cr, r.cr_))
                return std::nullopt;
            r.width_ = heif_image_get_width(image, heif_channel_Y);
            r.height_ = heif_image_get_height(image, heif_channel_Y);
            r.shiftX_ = r.chroma_ == heif_chroma_444 ? 0 : 1;
            r.shiftY_ = r.chroma_ == heif_chroma_420 ? 1 : 0;
            const int cw = heif_image_get_width(image, heif_channel_Cb), ch = heif_image_get_height(image, heif_channel_Cb);
            if (cw < (r.width_ + (1 << r.shiftX_) - 1) >> r.shiftX_ || ch < (r.height_ + (1 << r.shiftY_) - 1) >> r.shiftY_ ||
                heif_image_get_width(image, heif_channel_Cr) < cw || heif_image_get_height(image, heif_channel_Cr) < ch)
                return std::nullopt;
            r.setMatrix(image);
        } else if (space == heif_colorspace_monochrome && r.chroma_ == heif_chroma_monochrome) {
            if (!plane(heif_channel_Y, r.y_)) return std::nullopt;
            r.width_ = heif_image_get_width(image, heif_channel_Y);
            r.height_ = heif_image_get_height(image, heif_channel_Y);
            r.setMatrix(image);
        } else {
            return std::nullopt;
        }
        if (r.chroma_ != heif_chroma_interleaved_RGB && r.chroma_ != heif_chroma_interleaved_RGBA &&
            heif_image_has_channel(image, heif_channel_Alpha)) {
            if (!plane(heif_channel_Alpha, r.alpha_) || heif_image_get_width(image, heif_channel_Alpha) < r.width_ ||
                heif_image_get_height(image, heif_channel_Alpha) < r.height_)
                return std::nullopt;
        }
        if (r.width_ <= 0 || r.height_ <= 0) return std::nullopt;
        return r;
    }

    int width() const { return width_; }
    int height() const { return height_; }

    // Row y as RGBA: in `out` (width() pixels), or the image's own row when it is RGBA already.
    const uint8_t* row(int y, uint8_t* out) const {
        const uint8_t* luma = y_.data + size_t(y) * y_.stride;
        if (chroma_ == heif_chroma_interleaved_RGBA) return luma;
        if (chroma_ == heif_chroma_interleaved_RGB) {
            for (int x = 0; x < width_; ++x) {
                out[x * 4] = luma[x * 3], out[x * 4 + 1] = luma[x * 3 + 1], out[x * 4 + 2] = luma[x * 3 + 2];
                out[x * 4 + 3] = 255;
            }
            return out;
        }
        if (chroma_ == heif_chroma_monochrome) {
            for (int x = 0; x < width_; ++x) {
                const uint8_t v = clamp255((int(luma[x]) - yOffset_) * yScale_ + (1 << 15));
                out[x * 4] = out[x * 4 + 1] = out[x * 4 + 2] = v;
            }
        } else {
            const uint8_t* cb = cb_.data + size_t(y >> shiftY_) * cb_.stride;
            const uint8_t* cr = cr_.data + size_t(y >> shiftY_) * cr_.stride;
            for (int x = 0; x < width_; ++x) {
                const int l = (int(luma[x]) - yOffset_) * yScale_ + (1 << 15);
                const int u = int(cb[x >> shiftX_]) - 128, v = int(cr[x >> shiftX_]) - 128;
                uint8_t* p = out + x * 4;
                if (identity_) {  // G, B, R stored in the Y, Cb, Cr planes
                    p[0] = cr[x >> shiftX_], p[1] = luma[x], p[2] = cb[x >> shiftX_];
                    continue;
                }
                p[0] = clamp255(l + crToR_ * v);
                p[1] = clamp255(l - cbToG_ * u - crToG_ * v);
                p[2] = clamp255(l + cbToB_ * u);
            }
        }
        const uint8_t* a = alpha_.data ? alpha_.data + size_t(y) * alpha_.stride : nullptr;
        for (int x = 0; x < width_; ++x) out[x * 4 + 3] = a ? a[x] : 255;
        return out;
    }

private:
    struct Plane {
        const uint8_t* data = nullptr;
        int stride = 0;
    };

    static uint8_t clamp255(int fixed16) { return uint8_t(std::clamp(fixed16 >> 16, 0, 255)); }

    // The conversion the file's colour description (nclx) names; without one, full-range BT.601, as
    // encoders of stills write.
    void setMatrix(const heif_image* image) {
        double kr = 0.299, kb = 0.114;
        bool fullRange = true;
        heif_color_profile_nclx* nclx = nullptr;
        if (heif_image_get_nclx_color_profile(image, &nclx).code == heif_error_Ok && nclx) {
            fullRange = nclx->full_range_flag != 0;
            switch (nclx->matrix_coefficients) {
                case heif_matrix_coefficients_RGB_GBR: identity_ = true; break;
                case heif_matrix_coefficients_ITU_R_BT_709_5: kr = 0.2126, kb = 0.0722; break;
                case heif_matrix_coefficients_US_FCC_T47: kr = 0.30, kb = 0.11; break;
                case heif_matrix_coefficients_SMPTE_240M: kr = 0.212, kb = 0.087; break;
                case heif_matrix_coefficients_ITU_R_BT_2020_2_non_constant_luminance:
                case heif_matrix_coefficients_ITU_R_BT_2020_2_constant_luminance: kr = 0.2627, kb = 0.0593; break;
                default: break;
            }
            heif_nclx_color_profile_free(nclx);
        }
        const double kg = 1 - kr - kb;
        const double ys = fullRange ? 1.0 : 255.0 / 219.0, cs = fullRange ? 1.0 : 255.0 / 224.0;
        auto fixed = [](double v) { return int(v * 65536.0 + 0.5); };
        yOffset_ = fullRange ? 0 : 16;
        yScale_ = fixed(ys);
        crToR_ = fixed(2 * (1 - kr) * cs);
        cbToB_ = fixed(2 * (1 - kb) * cs);
        cbToG_ = fixed(2 * kb * (1 - kb) / kg * cs);
        crToG_ = fixed(2 * kr * (1 - kr) / kg * cs);
    }

    heif_chroma chroma_ = heif_chroma_undefined;
    int width_ = 0, height_ = 0, shiftX_ = 0, shiftY_ = 0;
    Plane y_, cb_, cr_, alpha_;
    bool identity_ = false;
    int yOffset_ = 0, yScale_ = 1 << 16, crToR_ = 0, cbToB_ = 0, cbToG_ = 0, crToG_ = 0;
};

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr size_t kHeifTileThreads = 1;
#else
const size_t kHeifTileThreads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
#endif

// A grid (as phones write their photos: tiles of 512 pixels or so, each an image item of its own),
// decoded one row of tiles at a time into the downscale, so that neither the whole picture nor the
// library's copy of it exists at any time. The tiles are hidden items, which the library does not
// hand out: a copy of the file with the hidden marks cleared lists them as images. The grid's turns
// and mirrors apply to the small result. None when the file is not such a grid (a crop, alpha,
// deeper samples or tiles of uneven size): then the library decodes it whole.
std::optional<Result<RgbaImage>> decodeHeifGrid(std::span<const uint8_t> bytes, HeifMeta& meta,
                                                const heif_image_handle* primary, heif_colorspace space,
                                                heif_chroma chroma, int maxSize, const DecodeWatch& watch) {
    const HeifMeta::Item* grid = meta.item(meta.primary);
    if (!grid || std::memcmp(grid->type.data(), "grid", 4) != 0 || grid->data.size() < 8 || grid->data[0] != 0)
        return std::nullopt;
    if (meta.property(*grid, "clap") || heif_image_handle_has_alpha_channel(primary)) return std::nullopt;
    const bool wide = grid->data[1] & 1;
    if (wide && grid->data.size() < 12) return std::nullopt;
    const size_t rows = size_t(grid->data[2]) + 1, cols = size_t(grid->data[3]) + 1;
    const int64_t outW = wide ? be32(grid->data.data() + 4) : (grid->data[4] << 8) | grid->data[5];
    const int64_t outH = wide ? be32(grid->data.data() + 8) : (grid->data[6] << 8) | grid->data[7];
    if (grid->tiles.size() != rows * cols || outW <= 0 || outH <= 0 || outW * outH > kMaxImportPixels)
        return std::nullopt;
    std::vector<uint8_t> opened(bytes.begin(), bytes.end());
    for (uint32_t id : grid->tiles) {
        const HeifMeta::Item* tile = meta.item(id);
        if (!tile || tile->hiddenFlagAt == 0 || tile->hiddenFlagAt >= opened.size()) return std::nullopt;
        opened[tile->hiddenFlagAt] &= uint8_t(~1u);
    }
    std::unique_ptr<heif_context, HeifContextDeleter> ctx(heif_context_alloc());
    if (!ctx) return std::nullopt;
    heif_context_set_maximum_image_size_limit(ctx.get(), kMaxHeifSide);
    if (heif_context_read_from_memory_without_copy(ctx.get(), opened.data(), opened.size(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    std::vector<std::unique_ptr<heif_image_handle, HeifHandleDeleter>> tiles;
    int tileW = 0, tileH = 0;
    for (uint32_t id : grid->tiles) {
        heif_image_handle* raw = nullptr;
        if (heif_context_get_image_handle(ctx.get(), id, &raw).code != heif_error_Ok) return std::nullopt;
        tiles.emplace_back(raw);
        const int w = heif_image_handle_get_width(raw), h = heif_image_handle_get_height(raw);
        if (tiles.size() == 1) tileW = w, tileH = h;
        if (w != tileW || h != tileH || w <= 0 || h <= 0 || heif_image_handle_get_luma_bits_per_pixel(raw) != 8 ||
            heif_image_handle_get_chroma_bits_per_pixel(raw) != 8)
            return std::nullopt;
    }
    if (int64_t(tileW) * int64_t(cols) < outW || int64_t(tileH) * int64_t(rows) < outH) return std::nullopt;
    // The grid's colour description holds for its tiles.
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(primary, &nclx).code != heif_error_Ok) nclx = nullptr;
    std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx*)> gridColour(nclx, heif_nclx_color_profile_free);

    const int width = int(outW), height = int(outH);
    int targetW, targetH;
    fitWithin(width, height, maxSize, targetW, targetH);
    AreaDownscaler downscaler(width, height, targetW, targetH, false);
    std::vector<uint8_t> band(size_t(width) * size_t(std::min(tileH, height)) * 4);
    for (size_t r = 0; r < rows && int64_t(r) * tileH < height; ++r) {
        // The row's tiles decode side by side, as the library's own grid decode does, each into its
        // place in a band of RGBA rows as tall as a tile; each tile's planes go as soon as it is there.
        const int bandRows = int(std::min<int64_t>(tileH, height - int64_t(r) * tileH));
        std::vector<std::string> errors(cols);
        std::atomic<size_t> next{0};
        std::atomic<bool> stopped{false};
        auto work = [&] {
            std::vector<uint8_t> tileRow(size_t(tileW) * 4);
            for (size_t c; (c = next.fetch_add(1)) < cols;) {
                if (watch.stop()) stopped = true;
                if (stopped || int64_t(c) * tileW >= width) continue;
                heif_image* raw = nullptr;
                const heif_error err = heif_decode_image(tiles[r * cols + c].get(), &raw, space, chroma, nullptr);
                std::unique_ptr<heif_image, HeifImageDeleter> decoded(raw);
                if (err.code != heif_error_Ok) {
                    errors[c] = std::string("broken HEIF image: ") + err.message;
                    continue;
                }
                if (gridColour) heif_image_set_nclx_color_profile(raw, gridColour.get());
                auto planes = HeifRows::of(raw);
                if (!planes || planes->width() < tileW || planes->height() < tileH) {
                    errors[c] = "broken HEIF image: a tile without pixels";
                    continue;
                }
                const int x = int(c) * tileW, n = std::min(tileW, width - x);
                for (int y = 0; y < bandRows; ++y)
                    std::memcpy(band.data() + (size_t(y) * size_t(width) + size_t(x)) * 4, planes->row(y, tileRow.data()),
                                size_t(n) * 4);
            }
        };
        std::vector<std::thread> helpers;
        for (size_t k = 1; k < std::min<size_t>(cols, kHeifTileThreads); ++k) {
            try {
                helpers.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // no threads here: this one does the rest
            }
        }
        work();
        for (std::thread& t : helpers) t.join();
        if (stopped) return Result<RgbaImage>(IoError{"cancelled"});
        for (const std::string& error : errors)
            if (!error.empty()) return Result<RgbaImage>(IoError{error});
        for (size_t c = 0; c < cols; ++c) tiles[r * cols + c].reset();
        for (int y = 0; y < bandRows; ++y) {
            if (watch.stop()) return Result<RgbaImage>(IoError{"cancelled"});
            downscaler.addRow(band.data() + size_t(y) * size_t(width) * 4);
        }
    }
    RgbaImage img = downscaler.finish();
    for (int index : grid->properties) {
        const auto& property = meta.properties[size_t(index)];
        if (property.body.empty()) continue;
        if (std::memcmp(property.type.data(), "irot", 4) == 0) {
            static const int turns[] = {1, 8, 3, 6};  // a quarter turn counter-clockwise each, as orientations
            img = applyExifOrientation(std::move(img), turns[property.body[0] & 3]);
        } else if (std::memcmp(property.type.data(), "imir", 4) == 0) {
            // Axis 0 flips top to bottom and 1 left to right, as the library reads a single image's.
            img = applyExifOrientation(std::move(img), property.body[0] & 1 ? 2 : 4);
        }
    }
    return Result<RgbaImage>(std::move(img));
}

// HEIC, HEIF and AVIF: the primary image, turned and mirrored as the file's own properties say (an
// EXIF orientation inside the file is not applied on top: it describes the same turn).
Result<RgbaImage> decodeHeif(std::span<const uint8_t> bytes, int maxSize, const DecodeWatch& watch) {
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
    const auto pictures = codedPictures(bytes);
    const CodedPicture largest = pictures.empty() ? CodedPicture{} : *std::max_element(pictures.begin(), pictures.end());
    if (largest.width * largest.height > kMaxImportPixels) return tooLarge(largest.width, largest.height);
    if (largest.width > codedW + 64 || largest.height > codedH + 64)
        return IoError{"broken HEIF image: its data codes " + std::to_string(largest.width) + "x" +
                       std::to_string(largest.height) + " pixels, the file says " + std::to_string(codedW) + "x" +
                       std::to_string(codedH)};
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    // The decoder's own planes (4:2:0 is 1.5 bytes a pixel), turned as the file says; rows become RGBA
    // one at a time on their way into the downscale, so the whole picture never exists as RGBA.
    // Deeper samples, and codecs whose layout the file does not say here, the library turns into
    // RGBA itself.
    static const heif_chroma chromas[] = {heif_chroma_monochrome, heif_chroma_420, heif_chroma_422, heif_chroma_444};
    const bool planar = !pictures.empty() && heif_image_handle_get_luma_bits_per_pixel(handle.get()) == 8 &&
                        heif_image_handle_get_chroma_bits_per_pixel(handle.get()) == 8;
    const heif_colorspace space = !planar               ? heif_colorspace_RGB
                                  : largest.chroma == 0 ? heif_colorspace_monochrome
                                                        : heif_colorspace_YCbCr;
    if (planar) {
        auto meta = HeifMeta::read(bytes);
        if (auto grid = decodeHeifGrid(bytes, meta, handle.get(), space, chromas[largest.chroma], maxSize, watch))
            return std::move(*grid);
    }
    heif_image* rawImage = nullptr;
    err = heif_decode_image(handle.get(), &rawImage, space, planar ? chromas[largest.chroma] : heif_chroma_interleaved_RGBA,
                            nullptr);
    std::unique_ptr<heif_image, HeifImageDeleter> image(rawImage);
    if (err.code != heif_error_Ok) return IoError{std::string("broken HEIF image: ") + err.message};
    handle.reset();
    ctx.reset();
    auto planes = HeifRows::of(image.get());
    if (!planes) return IoError{"broken HEIF image: no pixels"};
    const int width = planes->width(), height = planes->height();
    int targetW, targetH;
    fitWithin(width, height, maxSize, targetW, targetH);
    AreaDownscaler downscaler(width, height, targetW, targetH, alpha);
    std::vector<uint8_t> row(size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        if (watch.stop()) return IoError{"cancelled"};
        downscaler.addRow(planes->row(y, row.data()));
    }
    return downscaler.finish();
}

// PNG rows go one at a time from the decoder into the area downscale, so a large file never exists
// as a whole image in memory.
Result<RgbaImage> decodePng(std::span<const uint8_t> bytes, int maxSize, const DecodeWatch& watch) {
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
        if (watch.stop()) return IoError{"cancelled"};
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

Result<RgbaImage> decodeImage(std::span<const uint8_t> bytes, int maxSize, const std::atomic<bool>* cancel,
                              std::atomic<int64_t>* steps) {
    const DecodeWatch watch{cancel, steps};
    switch (sniffImageKind(bytes)) {
        case ImageKind::Jpeg: return decodeJpeg(bytes, maxSize, watch);
        case ImageKind::WebP: return decodeWebP(bytes, maxSize);
        case ImageKind::Png: return decodePng(bytes, maxSize, watch);
        case ImageKind::Heif: return decodeHeif(bytes, maxSize, watch);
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
