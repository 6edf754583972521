#include "platform/services/ImageImport.h"

#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <spng.h>
#include <turbojpeg.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "TestSupport.h"
#include "platform/core/Log.h"

namespace gz {
namespace {

using Pattern = std::function<Color32(int x, int y)>;  // y counted from the top, as files store rows

RgbaImage makeImage(int w, int h, const Pattern& pattern) {
    RgbaImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color32 c = pattern(x, y);
            uint8_t* p = img.row(y) + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return img;
}

std::vector<uint8_t> jpegOf(const RgbaImage& img, int subsampling = TJSAMP_444, int quality = 95) {
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(tj, img.pixels.data(), img.width, 0, img.height, TJPF_RGBA, &out, &size, subsampling,
                          quality, 0),
              0);
    std::vector<uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

std::vector<uint8_t> greyJpeg(int w, int h, uint8_t value) {
    std::vector<uint8_t> grey(static_cast<size_t>(w) * h, value);
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(tj, grey.data(), w, 0, h, TJPF_GRAY, &out, &size, TJSAMP_GRAY, 95, 0), 0);
    std::vector<uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

// An APP1 segment holding a little-endian TIFF header and one IFD with the Orientation tag, placed
// right after SOI, as cameras write it.
std::vector<uint8_t> withExifOrientation(std::vector<uint8_t> jpeg, uint16_t orientation) {
    std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0,  // header, IFD0 at offset 8
                                 1, 0,                         // one entry
                                 0x12, 0x01, 3, 0, 1, 0, 0, 0,  // Orientation, SHORT, count 1
                                 static_cast<uint8_t>(orientation), 0, 0, 0,  // value, padded
                                 0, 0, 0, 0};                                 // no next IFD
    std::vector<uint8_t> body = {'E', 'x', 'i', 'f', 0, 0};
    body.insert(body.end(), tiff.begin(), tiff.end());
    const size_t length = body.size() + 2;
    std::vector<uint8_t> segment = {0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    segment.insert(segment.end(), body.begin(), body.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

struct PngSpec {
    int width, height;
    int colorType;  // SPNG_COLOR_TYPE_*
    int bitDepth;
    std::vector<uint8_t> pixels;  // in the PNG's own layout, host-endian for 16-bit samples
    std::vector<Color32> palette;
};

std::vector<uint8_t> pngOf(const PngSpec& spec) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(spec.width);
    ihdr.height = static_cast<uint32_t>(spec.height);
    ihdr.color_type = static_cast<uint8_t>(spec.colorType);
    ihdr.bit_depth = static_cast<uint8_t>(spec.bitDepth);
    spng_set_ihdr(ctx, &ihdr);
    if (!spec.palette.empty()) {
        spng_plte plte{};
        plte.n_entries = static_cast<uint32_t>(spec.palette.size());
        for (size_t i = 0; i < spec.palette.size(); ++i)
            plte.entries[i] = {spec.palette[i].r, spec.palette[i].g, spec.palette[i].b, 0};
        spng_set_plte(ctx, &plte);
    }
    int err = spng_encode_image(ctx, spec.pixels.data(), spec.pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    EXPECT_EQ(err, 0) << spng_strerror(err);
    size_t size = 0;
    auto* out = static_cast<uint8_t*>(spng_get_png_buffer(ctx, &size, &err));
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    spng_ctx_free(ctx);
    return bytes;
}

std::vector<uint8_t> webpOf(const RgbaImage& img) {
    uint8_t* out = nullptr;
    size_t size = WebPEncodeLosslessRGBA(img.pixels.data(), img.width, img.height, img.width * 4, &out);
    std::vector<uint8_t> bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

// HEIC or AVIF (by the output's name) made by Debian's heif-enc from PNG bytes; empty when the tool failed.
std::vector<uint8_t> heifEncOfPng(const std::vector<uint8_t>& png, const std::string& outName, const std::string& options) {
    test::TempDir tmp;
    const std::string in = tmp / "in.png", out = tmp / outName;
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    const std::string command = "heif-enc " + options + " -o " + out + " " + in + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command << " (heif-enc comes with libheif-examples)";
    std::ifstream file(out, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> heifEncOf(const RgbaImage& img, bool avif, const std::string& options = "-q 90 --no-alpha") {
    return heifEncOfPng(pngOf({img.width, img.height, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, img.pixels, {}}),
                        avif ? "out.avif" : "out.heic", options);
}

// The primary image as the library itself turns it into RGBA.
RgbaImage libheifRgbaOf(const std::vector<uint8_t>& bytes) {
    RgbaImage out;
    heif_context* ctx = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    if (heif_context_read_from_memory_without_copy(ctx, bytes.data(), bytes.size(), nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok &&
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code ==
            heif_error_Ok) {
        int stride = 0;
        const uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        out = RgbaImage(heif_image_get_width(image, heif_channel_interleaved),
                        heif_image_get_height(image, heif_channel_interleaved));
        for (int y = 0; y < out.height; ++y) std::memcpy(out.row(y), plane + size_t(y) * stride, size_t(out.width) * 4);
    }
    if (image) heif_image_release(image);
    if (handle) heif_image_handle_release(handle);
    heif_context_free(ctx);
    return out;
}

// Boxes for hand-made HEIF files.
void putBe(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
}
std::vector<uint8_t> box(const char* type, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out;
    putBe(out, body.size() + 8, 4);
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
std::vector<uint8_t> fullBox(const char* type, int version, uint32_t flags, std::vector<uint8_t> body) {
    std::vector<uint8_t> head;
    putBe(head, (uint32_t(version) << 24) | flags, 4);
    body.insert(body.begin(), head.begin(), head.end());
    return box(type, body);
}
std::vector<uint8_t>& operator+=(std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A HEIC made the way phones write photos: a grid item over hidden tile items, each tile a HEIC
// image of its own (cut from `img` and encoded by heif-enc), the grid cropping the last row and
// column of tiles to the image's size. `gridProperties` (boxes) join the grid's ispe.
// `tilePrefix` goes before each tile's coded data.
std::vector<uint8_t> gridHeicOf(const RgbaImage& img, int tileW, int tileH, const std::vector<std::vector<uint8_t>>& gridProperties = {},
                                const std::vector<uint8_t>& tilePrefix = {}) {
    const int cols = (img.width + tileW - 1) / tileW, rows = (img.height + tileH - 1) / tileH, n = cols * rows;
    std::vector<std::vector<uint8_t>> configs, datas;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            RgbaImage tile(tileW, tileH);
            for (int y = 0; y < tileH; ++y)
                for (int x = 0; x < tileW; ++x)
                    std::memcpy(tile.row(y) + x * 4,
                                img.row(std::min(r * tileH + y, img.height - 1)) + std::min(c * tileW + x, img.width - 1) * 4, 4);
            const auto file = heifEncOf(tile, false);
            // Its one hvcC box, and its one item's one extent (iloc version 0 or 1, as heif-enc writes).
            const auto hvcC = std::search(file.begin(), file.end(), "hvcC", "hvcC" + 4) - file.begin();
            const size_t hvcCSize = (size_t(file[hvcC - 4]) << 24) | (size_t(file[hvcC - 3]) << 16) |
                                    (size_t(file[hvcC - 2]) << 8) | file[hvcC - 1];
            configs.emplace_back(file.begin() + hvcC - 4, file.begin() + hvcC - 4 + std::ptrdiff_t(hvcCSize));
            size_t p = size_t(std::search(file.begin(), file.end(), "iloc", "iloc" + 4) - file.begin()) + 4;
            auto read = [&](int bytes) {
                uint64_t v = 0;
                for (int i = 0; i < bytes; ++i) v = (v << 8) | file[p++];
                return v;
            };
            const int version = int(read(1));
            read(3);
            const int sizes = int(read(1)), bases = int(read(1));
            read(2), read(2);  // count, item id
            if (version == 1) read(2);
            read(2);  // data reference
            const uint64_t base = read(bases >> 4);
            read(2);  // extents
            const uint64_t offset = read(sizes >> 4), length = read(sizes & 15);
            datas.push_back(tilePrefix);
            datas.back().insert(datas.back().end(), file.begin() + std::ptrdiff_t(base + offset),
                                file.begin() + std::ptrdiff_t(base + offset + length));
        }
    std::vector<uint8_t> hdlr, pitm, infes, refs, ipco, ipma, gridData, ispe;
    putBe(hdlr, 0, 4);
    hdlr.insert(hdlr.end(), {'p', 'i', 'c', 't'});
    hdlr.resize(hdlr.size() + 13, 0);
    putBe(pitm, 1, 2);
    std::vector<uint8_t> infe;
    putBe(infe, 1, 2), putBe(infe, 0, 2), infe.insert(infe.end(), {'g', 'r', 'i', 'd', 0});
    infes += fullBox("infe", 2, 0, infe);
    for (int k = 0; k < n; ++k) {
        infe.clear();
        putBe(infe, uint64_t(2 + k), 2), putBe(infe, 0, 2), infe.insert(infe.end(), {'h', 'v', 'c', '1', 0});
        infes += fullBox("infe", 2, 1, infe);  // hidden
    }
    std::vector<uint8_t> iinf;
    putBe(iinf, uint64_t(1 + n), 2);
    iinf += infes;
    putBe(refs, 1, 2), putBe(refs, uint64_t(n), 2);
    for (int k = 0; k < n; ++k) putBe(refs, uint64_t(2 + k), 2);
    // Properties: 1 the grid's ispe, 2 the tiles' ispe, then the grid's extra ones, then the first
    // tile's hvcC, which all tiles share (as phones write them: one encoder, one set of parameters).
    putBe(ispe, uint64_t(img.width), 4), putBe(ispe, uint64_t(img.height), 4);
    ipco += fullBox("ispe", 0, 0, ispe);
    ispe.clear(), putBe(ispe, uint64_t(tileW), 4), putBe(ispe, uint64_t(tileH), 4);
    ipco += fullBox("ispe", 0, 0, ispe);
    for (const auto& p : gridProperties) ipco += p;
    ipco += configs.front();
    putBe(ipma, uint64_t(1 + n), 4);
    putBe(ipma, 1, 2), ipma.push_back(uint8_t(1 + gridProperties.size())), ipma.push_back(1);
    for (size_t i = 0; i < gridProperties.size(); ++i) ipma.push_back(uint8_t(0x80 | (3 + i)));
    for (int k = 0; k < n; ++k)
        putBe(ipma, uint64_t(2 + k), 2), ipma.push_back(2), ipma.push_back(uint8_t(0x80 | (3 + gridProperties.size()))),
            ipma.push_back(2);
    gridData = {0, 0, uint8_t(rows - 1), uint8_t(cols - 1)};
    putBe(gridData, uint64_t(img.width), 2), putBe(gridData, uint64_t(img.height), 2);
    std::vector<uint8_t> ftyp = {'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'};
    auto meta = [&](size_t mdatStart) {
        std::vector<uint8_t> iloc = {0x44, 0x00};
        putBe(iloc, uint64_t(1 + n), 2);
        putBe(iloc, 1, 2), putBe(iloc, 1, 2), putBe(iloc, 0, 2), putBe(iloc, 1, 2), putBe(iloc, 0, 4);  // in idat
        putBe(iloc, gridData.size(), 4);
        size_t at = mdatStart + 8;
        for (int k = 0; k < n; ++k) {
            putBe(iloc, uint64_t(2 + k), 2), putBe(iloc, 0, 2), putBe(iloc, 0, 2), putBe(iloc, 1, 2);
            putBe(iloc, at, 4), putBe(iloc, datas[size_t(k)].size(), 4);
            at += datas[size_t(k)].size();
        }
        std::vector<uint8_t> iprp = box("ipco", ipco);
        iprp += fullBox("ipma", 0, 0, ipma);
        std::vector<uint8_t> body = fullBox("hdlr", 0, 0, hdlr);
        body += fullBox("pitm", 0, 0, pitm);
        body += fullBox("iloc", 1, 0, iloc);
        body += fullBox("iinf", 0, 0, iinf);
        body += fullBox("iref", 0, 0, box("dimg", refs));
        body += box("iprp", iprp);
        body += box("idat", gridData);
        return fullBox("meta", 0, 0, body);
    };
    std::vector<uint8_t> file = box("ftyp", ftyp);
    const size_t metaSize = meta(0).size();
    file += meta(file.size() + metaSize);
    std::vector<uint8_t> mdat;
    for (const auto& d : datas) mdat += d;
    file += box("mdat", mdat);
    return file;
}

// A HEIC whose irot/imir properties say how to turn the stored image, with an EXIF block that says
// the same turn again. heif-enc writes no such properties, so libheif's encoder makes it.
std::vector<uint8_t> heicTurnedByItsProperties(const RgbaImage& img, heif_orientation orientation, uint16_t exif) {
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image* image = nullptr;
    heif_image_create(img.width, img.height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, img.width, img.height, 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) std::memcpy(plane + y * stride + x * 3, img.row(y) + x * 4, 3);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = orientation;
    heif_image_handle* handle = nullptr;
    EXPECT_EQ(heif_context_encode_image(ctx, image, encoder, options, &handle).code, heif_error_Ok);
    const std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                                       uint8_t(exif), 0, 0, 0, 0, 0, 0, 0};
    heif_context_add_exif_metadata(ctx, handle, tiff.data(), int(tiff.size()));
    std::vector<uint8_t> out;
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = [](heif_context*, const void* data, size_t size, void* user) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(user);
        bytes->insert(bytes->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    heif_context_write(ctx, &writer, &out);
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(ctx);
    return out;
}

// Quadrants of the stored image: red top-left, green top-right, blue bottom-left, white bottom-right.
Color32 quadrants(int x, int y, int w, int h) {
    bool right = x >= w / 2, bottom = y >= h / 2;
    if (!bottom) return right ? Color32{0, 255, 0} : Color32{255, 0, 0};
    return right ? Color32{255, 255, 255} : Color32{0, 0, 255};
}

bool near(const Color32& a, const Color32& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

std::string describe(const Color32& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

class ImageImport : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
    }
    void TearDown() override { Resources::destroyAll(); }

    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = dir / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    test::TempDir dir;
};

struct Expected {
    int x, y;  // picture coordinates: rows from the bottom
    Color32 color;
};

struct ImportCase {
    const char* name;
    std::function<std::vector<uint8_t>()> file;
    int maxSize;
    int width, height;
    std::vector<Expected> pixels;
    int tolerance;
};

TEST_F(ImageImport, LoadsEachKindAtTheRightSizeAndOrientation) {
    const Color32 red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    auto quad = [](int w, int h) { return makeImage(w, h, [=](int x, int y) { return quadrants(x, y, w, h); }); };
    // A horizontal ramp survives scaling as a ramp: a wrong filter or a swapped axis shows at once.
    auto ramp = [](int w, int h) {
        return makeImage(w, h, [=](int x, int y) {
            return Color32{static_cast<uint8_t>(x * 255 / (w - 1)), static_cast<uint8_t>(y * 255 / (h - 1)), 128};
        });
    };
    std::vector<ImportCase> cases = {
        {"4000x3000 JPEG", [&] { return jpegOf(ramp(4000, 3000)); }, 1024, 1024, 768,
         // Ramp values at the centres of output pixels; y flips because pictures count from the bottom.
         {{0, 767, {0, 0, 128}}, {512, 384, {128, 128, 128}}, {1023, 0, {255, 255, 128}}}, 4},
        {"300x200 JPEG keeps its size", [&] { return jpegOf(quad(300, 200)); }, 1024, 300, 200,
         {{10, 190, red}, {290, 190, green}, {10, 10, blue}, {290, 10, white}}, 6},
        {"EXIF 3: half turn", [&] { return withExifOrientation(jpegOf(quad(64, 32)), 3); }, 1024, 64, 32,
         {{4, 28, white}, {60, 28, blue}, {4, 4, green}, {60, 4, red}}, 6},
        {"EXIF 6: quarter turn clockwise", [&] { return withExifOrientation(jpegOf(quad(64, 32)), 6); }, 1024, 32, 64,
         {{4, 60, blue}, {28, 60, red}, {4, 4, white}, {28, 4, green}}, 6},
        {"EXIF 8: quarter turn counter-clockwise", [&] { return withExifOrientation(jpegOf(quad(64, 32)), 8); }, 1024,
         32, 64, {{4, 60, green}, {28, 60, white}, {4, 4, red}, {28, 4, blue}}, 6},
        {"EXIF 6 with downscaling", [&] { return withExifOrientation(jpegOf(quad(2000, 1000)), 6); }, 1024, 512, 1024,
         {{10, 1010, blue}, {500, 1010, red}, {10, 10, white}, {500, 10, green}}, 6},
        {"grey JPEG", [&] { return greyJpeg(120, 80, 77); }, 1024, 120, 80, {{60, 40, {77, 77, 77}}}, 1},
        {"16-bit PNG, reduced",
         [&] {
             PngSpec s{2048, 1024, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 16, {}, {}};
             s.pixels.assign(size_t(2048) * 1024 * 8, 0xC8);  // every sample 0xC8C8 -> 200
             return pngOf(s);
         },
         1024, 1024, 512, {{0, 0, {200, 200, 200, 200}}, {1023, 511, {200, 200, 200, 200}}}, 1},
        {"palette PNG",
         [&] {
             PngSpec s{100, 50, SPNG_COLOR_TYPE_INDEXED, 8, {}, {red, blue}};
             for (int y = 0; y < 50; ++y)
                 for (int x = 0; x < 100; ++x) s.pixels.push_back(x < 50 ? 0 : 1);
             return pngOf(s);
         },
         1024, 100, 50, {{10, 25, red}, {90, 25, blue}}, 0},
        {"WebP keeps its size", [&] { return webpOf(quad(300, 200)); }, 1024, 300, 200,
         {{10, 190, red}, {290, 190, green}, {10, 10, blue}, {290, 10, white}}, 0},
        {"WebP, reduced", [&] { return webpOf(quad(2000, 1000)); }, 1024, 1024, 512,
         {{10, 500, red}, {1000, 500, green}, {10, 10, blue}, {1000, 10, white}}, 0},
        {"HEIC from heif-enc", [&] { return heifEncOf(quad(128, 96), false); }, 1024, 128, 96,
         {{16, 80, red}, {112, 80, green}, {16, 16, blue}, {112, 16, white}}, 12},
        {"AVIF from heif-enc, reduced", [&] { return heifEncOf(quad(1280, 640), true); }, 1024, 1024, 512,
         {{100, 400, red}, {900, 400, green}, {100, 100, blue}, {900, 100, white}}, 12},
        {"HEIC turned by its own properties, once", [&] {
             return heicTurnedByItsProperties(quad(128, 64), heif_orientation_rotate_90_cw, 6);
         },
         1024, 64, 128, {{16, 112, blue}, {48, 112, red}, {16, 16, white}, {48, 16, green}}, 12},
        {"PNG named .jpg is still a PNG",
         [&] {
             PngSpec s{10, 10, SPNG_COLOR_TYPE_TRUECOLOR, 8, std::vector<uint8_t>(300, 33), {}};
             return pngOf(s);
         },
         1024, 10, 10, {{5, 5, {33, 33, 33}}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log::clear();
        std::string path = write("image.jpg", c.file());
        Ref<Picture> picture = loadImage(path, c.maxSize);
        ASSERT_TRUE(picture) << (Log::lines().empty() ? "" : Log::lines().back());
        EXPECT_EQ(picture->width(), c.width);
        EXPECT_EQ(picture->height(), c.height);
        EXPECT_EQ(picture->format(), PixelFormat::RGBA8);
        EXPECT_TRUE(Log::lines().empty());
        for (const auto& e : c.pixels) {
            Color32 got = picture->getPixel32(e.x, e.y);
            EXPECT_TRUE(near(got, e.color, c.tolerance))
                << "pixel (" << e.x << ", " << e.y << ") is " << describe(got) << ", expected " << describe(e.color);
        }
        picture->destroy();
    }
}

TEST_F(ImageImport, BadFilesGiveNoneAndOneLogLine) {
    const auto small = jpegOf(makeImage(400, 300, [](int x, int y) { return Color32{uint8_t(x), uint8_t(y), 9}; }));
    auto truncated = small;
    truncated.resize(small.size() / 2);
    // A 20000x20000 frame header: SOF0 carries height then width after the precision byte.
    auto hugeJpeg = small;
    for (size_t i = 2; i + 9 < hugeJpeg.size(); ++i) {
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
            hugeJpeg[i + 5] = 20000 >> 8, hugeJpeg[i + 6] = 20000 & 255;
            hugeJpeg[i + 7] = 20000 >> 8, hugeJpeg[i + 8] = 20000 & 255;
            break;
        }
    }
    auto hugePng = pngOf({16, 16, SPNG_COLOR_TYPE_GRAYSCALE, 8, std::vector<uint8_t>(256, 1), {}});
    for (int i : {16, 20}) hugePng[i] = 0, hugePng[i + 1] = 0, hugePng[i + 2] = 20000 >> 8, hugePng[i + 3] = 20000 & 255;
    // Both sides at the 32-bit maximum: their product overflows a signed 64-bit guard.
    auto widestPng = hugePng;
    for (int i = 16; i < 24; ++i) widestPng[i] = 0xff;
    auto truncatedPng = pngOf({64, 64, SPNG_COLOR_TYPE_GRAYSCALE, 8, std::vector<uint8_t>(4096, 7), {}});
    truncatedPng.resize(truncatedPng.size() - 30);
    auto truncatedHeic = heifEncOf(makeImage(64, 64, [](int x, int) { return Color32{uint8_t(x * 4), 0, 0}; }), false);
    truncatedHeic.resize(truncatedHeic.size() * 2 / 3);
    auto truncatedWebp = webpOf(makeImage(64, 64, [](int x, int) { return Color32{uint8_t(x * 4), 0, 0}; }));
    truncatedWebp.resize(truncatedWebp.size() / 2);
    // The HEIC's coded size (its ispe property) patched: past the pixel rule, past the side limit
    // with few pixels (which the library itself must refuse while reading the file), and far below
    // what its stream codes (which the decoder would allocate for).
    auto heicClaiming = [&](uint32_t w, uint32_t h, int side = 64) {
        auto heic = heifEncOf(makeImage(side, side, [](int x, int) { return Color32{uint8_t(x), 0, 0}; }), false);
        for (size_t i = 4; i + 16 <= heic.size(); ++i)
            if (std::memcmp(heic.data() + i, "ispe", 4) == 0)
                for (int k = 0; k < 4; ++k) {
                    heic[i + 8 + k] = uint8_t(w >> (24 - 8 * k));
                    heic[i + 12 + k] = uint8_t(h >> (24 - 8 * k));
                }
        return heic;
    };
    // The sequence parameter set of a 256x256 HEIC, as a NAL unit after its four-byte length, for
    // the coded data of a file that says 64x64.
    auto inBandSps = [&] {
        const auto big = heifEncOf(makeImage(256, 256, [](int x, int) { return Color32{uint8_t(x), 0, 0}; }), false);
        const size_t at = size_t(std::search(big.begin(), big.end(), "hvcC", "hvcC" + 4) - big.begin()) + 4;
        size_t pos = at + 23;
        for (int arrays = big[at + 22]; arrays > 0; --arrays) {
            const int type = big[pos] & 0x3f, count = (big[pos + 1] << 8) | big[pos + 2];
            pos += 3;
            for (int i = 0; i < count; ++i) {
                const size_t length = (size_t(big[pos]) << 8) | big[pos + 1];
                if (type == 33) {
                    std::vector<uint8_t> nal = {0, 0, uint8_t(length >> 8), uint8_t(length)};
                    nal.insert(nal.end(), big.begin() + std::ptrdiff_t(pos + 2), big.begin() + std::ptrdiff_t(pos + 2 + length));
                    return nal;
                }
                pos += 2 + length;
            }
        }
        return std::vector<uint8_t>{};
    }();
    const std::string text = "just some text, not an image";

    struct Case {
        const char* what;
        std::optional<std::vector<uint8_t>> bytes;  // none: no file at all
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"missing file", std::nullopt, "cannot open"},
        {"empty file", std::vector<uint8_t>{}, "empty file"},
        {"unknown kind", std::vector<uint8_t>(text.begin(), text.end()), "not a JPEG, PNG, WebP, HEIC or AVIF"},
        {"truncated JPEG", truncated, "broken JPEG"},
        {"20000x20000 JPEG header", hugeJpeg, "too large"},
        {"20000x20000 PNG header", hugePng, "too large"},
        {"4294967295x4294967295 PNG header", widestPng, "4294967295x4294967295 pixels is too large"},
        {"truncated PNG", truncatedPng, "PNG"},
        {"truncated WebP", truncatedWebp, "WebP"},
        {"truncated HEIC", truncatedHeic, "broken HEIF image"},
        {"HEIC claiming 12000x9000", heicClaiming(12000, 9000), "12000x9000 pixels is too large"},
        {"HEIC claiming 30000x100", heicClaiming(30000, 100), "exceeds the maximum image size"},
        {"HEIC coding 256x256 that claims 64x64", heicClaiming(64, 64, 256), "codes 256x256 pixels, the file says 64x64"},
        {"HEIC whose data brings its own 256x256 parameter set",
         gridHeicOf(makeImage(64, 64, [](int x, int) { return Color32{uint8_t(x), 0, 0}; }), 64, 64, {}, inBandSps),
         "codes 256x256 pixels, the file says 64x64"},
        // The AV1 stream's size is read from the sequence header at the start of the item's data.
        {"AVIF coding 300x200 that claims 64x64",
         [&] {
             auto avif = heifEncOf(makeImage(300, 200, [](int x, int) { return Color32{uint8_t(x), 0, 0}; }), true);
             for (size_t i = 4; i + 16 <= avif.size(); ++i)
                 if (std::memcmp(avif.data() + i, "ispe", 4) == 0)
                     for (int k = 0; k < 4; ++k) avif[i + 8 + k] = uint8_t(64u >> (24 - 8 * k)), avif[i + 12 + k] = uint8_t(64u >> (24 - 8 * k));
             return avif;
         }(),
         "codes 300x200 pixels, the file says 64x64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        std::string path = c.bytes ? write("bad.jpg", *c.bytes) : dir / "no-such-file.jpg";
        EXPECT_FALSE(loadImage(path, 1024));
        ASSERT_EQ(Log::lines().size(), 1u);
        EXPECT_NE(Log::lines()[0].find(path), std::string::npos) << Log::lines()[0];
        EXPECT_NE(Log::lines()[0].find(c.reason), std::string::npos) << Log::lines()[0];
        ::unlink(path.c_str());
    }
    EXPECT_EQ(Resources::liveCount("Picture"), 0u);
}

std::vector<uint8_t> progressiveJpegOf(const RgbaImage& img) {
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(tj, img.pixels.data(), img.width, 0, img.height, TJPF_RGBA, &out, &size, TJSAMP_420, 90,
                          TJFLAG_PROGRESSIVE),
              0);
    std::vector<uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

// The file's last scan (its SOS segment and entropy data) repeated until there are `extra` more.
std::vector<uint8_t> withLastScanRepeated(std::vector<uint8_t> jpeg, int extra) {
    size_t lastScan = 0;
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) lastScan = i;
    const std::vector<uint8_t> scan(jpeg.begin() + std::ptrdiff_t(lastScan), jpeg.end() - 2);
    for (int i = 0; i < extra; ++i) jpeg.insert(jpeg.end() - 2, scan.begin(), scan.end());
    return jpeg;
}

// What other decoders read is read: a file that lacks only its end marker decodes to the same
// pixels as the whole file. What would show grey or keep the decoder busy for minutes is refused.
TEST_F(ImageImport, JpegEndsAndScansAreJudgedByTheImageData) {
    const RgbaImage image = makeImage(96, 64, [](int x, int y) { return Color32{uint8_t(x * 2), uint8_t(y * 3), 40}; });
    for (const auto& whole : {jpegOf(image), progressiveJpegOf(image)}) {
        auto noEnd = whole;
        ASSERT_EQ(noEnd[noEnd.size() - 2], 0xFF);
        ASSERT_EQ(noEnd.back(), 0xD9);
        noEnd.resize(noEnd.size() - 2);
        auto expected = decodeImage(whole, 0), got = decodeImage(noEnd, 0);
        ASSERT_TRUE(expected) << expected.reason();
        ASSERT_TRUE(got) << got.reason();
        EXPECT_EQ(got->pixels, expected->pixels);
    }

    const auto progressive = progressiveJpegOf(image);
    auto cut = progressive;
    cut.resize(cut.size() - 40);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;  // empty: decodes
    };
    const Case cases[] = {
        {"image data cut short", cut, "ends before the picture does"},
        {"repeated scans up to the limit", withLastScanRepeated(progressive, 400), ""},
        {"repeated scans past the limit", withLastScanRepeated(progressive, kMaxJpegScans), "more than 500 scans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto got = decodeImage(c.bytes, 0);
        if (!*c.reason) {
            EXPECT_TRUE(got) << got.reason();
            continue;
        }
        ASSERT_FALSE(got);
        EXPECT_NE(got.reason().find(c.reason), std::string::npos) << got.reason();
    }
}

// A decode that is told to stop (the app is quitting) ends with that reason instead of finishing.
TEST_F(ImageImport, ACancelledDecodeStops) {
    const RgbaImage image = makeImage(64, 64, [](int x, int y) { return Color32{uint8_t(x), uint8_t(y), 0}; });
    std::atomic<bool> cancel{true};
    for (const auto& bytes : {progressiveJpegOf(image), jpegOf(image),
                              pngOf({64, 64, SPNG_COLOR_TYPE_GRAYSCALE, 8, std::vector<uint8_t>(4096, 7), {}})}) {
        auto got = decodeImage(bytes, 0, &cancel);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.reason(), "cancelled");
        EXPECT_TRUE(decodeImage(bytes, 0));
    }
}

// A decode running on its own thread stops soon after the flag is set while it works, well before
// the end: the steps it reports stop growing shortly after the flag and stay far below a whole decode.
TEST_F(ImageImport, ACancelSetDuringADecodeStopsItEarly) {
    // A progressive JPEG whose last scan repeats hundreds of times (under the scan limit): every
    // scan is a pass over the whole image, so the decode takes many steps.
    const RgbaImage image = makeImage(1024, 1024, [](int x, int y) {
        return Color32{uint8_t(x * 7 + y), uint8_t(y * 5), uint8_t((x ^ y) * 3)};
    });
    const auto bytes = withLastScanRepeated(progressiveJpegOf(image), 400);
    std::atomic<int64_t> wholeDecode{0};
    ASSERT_TRUE(decodeImage(bytes, 0, nullptr, &wholeDecode));
    ASSERT_GT(wholeDecode.load(), 10000);

    std::atomic<bool> cancel{false};
    std::atomic<int64_t> steps{0};
    std::optional<Result<RgbaImage>> got;
    std::thread decoder([&] { got = decodeImage(bytes, 0, &cancel, &steps); });
    while (steps.load() < wholeDecode.load() / 10) std::this_thread::yield();
    cancel.store(true);
    const int64_t atCancel = steps.load();
    decoder.join();
    ASSERT_TRUE(got);
    ASSERT_FALSE(*got);
    EXPECT_EQ(got->reason(), "cancelled");
    EXPECT_LT(steps.load() - atCancel, wholeDecode.load() / 100) << "steps after the cancel: " << steps.load() - atCancel;
}

// The HEIF decoder hands over its own planes and the rows become RGBA on the way into the
// downscale: the pixels match what the library's own conversion gives, for each layout and colour
// description an encoder writes.
TEST_F(ImageImport, HeifPlanesBecomeTheSameRgbaAsTheLibraryGives) {
    const int w = 96, h = 64;
    // Smooth ramps for the matrix and range, hard edges for the chroma siting.
    const RgbaImage photo = makeImage(w, h, [](int x, int y) {
        if ((x / 16 + y / 16) % 3 == 0) return Color32{250, 20, 30};
        return Color32{uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), uint8_t(255 - x * 2)};
    });
    const RgbaImage translucent = makeImage(w, h, [](int x, int y) {
        return Color32{uint8_t(x * 2), 90, uint8_t(y * 3), uint8_t(std::min(255, 40 + x * 2))};
    });
    PngSpec deep{w, h, SPNG_COLOR_TYPE_TRUECOLOR, 16, {}, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (uint16_t v : {uint16_t(x * 600), uint16_t(y * 900), uint16_t(30000)})
                deep.pixels.insert(deep.pixels.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 2);
    PngSpec grey{w, h, SPNG_COLOR_TYPE_GRAYSCALE, 8, {}, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) grey.pixels.push_back(uint8_t(x * 2 + y));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"HEIC 4:2:0", heifEncOf(photo, false)},
        {"HEIC 4:4:4", heifEncOf(photo, false, "-q 90 --no-alpha -p chroma=444")},
        {"HEIC 4:2:2", heifEncOf(photo, false, "-q 90 --no-alpha -p chroma=422")},
        {"HEIC limited range, BT.709", heifEncOf(photo, false, "-q 90 --no-alpha --full_range_flag=0 --matrix_coefficients=1")},
        {"HEIC with alpha", heifEncOf(translucent, false, "-q 90")},
        {"AVIF 4:2:0", heifEncOf(photo, true)},
        {"AVIF 4:4:4, BT.2020", heifEncOf(photo, true, "-q 90 --no-alpha -p chroma=444 --matrix_coefficients=9")},
        {"HEIC with 10-bit samples", heifEncOfPng(pngOf(deep), "out.heic", "-q 90 -b 10")},
        {"grey HEIC", heifEncOfPng(pngOf(grey), "out.heic", "-q 90")},
        {"grey AVIF", heifEncOfPng(pngOf(grey), "out.avif", "-q 90")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RgbaImage expected = libheifRgbaOf(c.bytes);
        ASSERT_EQ(expected.width, w);
        auto got = decodeImage(c.bytes, 0);
        ASSERT_TRUE(got) << got.reason();
        ASSERT_EQ(got->width, w);
        ASSERT_EQ(got->height, h);
        int worst = 0;
        for (size_t i = 0; i < got->pixels.size(); ++i)
            worst = std::max(worst, std::abs(int(got->pixels[i]) - int(expected.pixels[i])));
        EXPECT_LE(worst, 2);
    }
}

// A grid photo is decoded a row of tiles at a time; what comes out is what the library's whole-grid
// decode gives: tiles in their places, the last ones cropped, the grid's turn and mirror applied.
TEST_F(ImageImport, GridHeicsGiveTheLibrarysPicture) {
    // Every tile different (a wrong order or offset shows), edges across tile borders.
    const RgbaImage photo = makeImage(150, 100, [](int x, int y) {
        if ((x / 20 + y / 20) % 4 == 0) return Color32{240, 30, 40};
        return Color32{uint8_t(x * 255 / 149), uint8_t(y * 255 / 99), uint8_t((x * y) & 255)};
    });
    const auto irot = box("irot", {1}), mirror = box("imir", {1});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int width, height;
        int storedRows;  // before the turn
    };
    const Case cases[] = {
        {"3x2 tiles of 64x64, the last cropped", gridHeicOf(photo, 64, 64), 150, 100, 100},
        {"one row of tiles", gridHeicOf(makeImage(128, 40, [](int x, int) { return Color32{uint8_t(x * 2), 80, 80}; }), 64, 64), 128, 40, 40},
        {"turned a quarter", gridHeicOf(photo, 64, 64, {irot}), 100, 150, 100},
        {"turned and mirrored", gridHeicOf(photo, 64, 64, {irot, box("imir", {0})}), 100, 150, 100},
        {"mirrored top to bottom", gridHeicOf(photo, 64, 64, {mirror}), 150, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RgbaImage expected = libheifRgbaOf(c.bytes);
        ASSERT_EQ(expected.width, c.width);
        ASSERT_EQ(expected.height, c.height);
        std::atomic<int64_t> steps{0};
        auto got = decodeImage(c.bytes, 0, nullptr, &steps);
        ASSERT_TRUE(got) << got.reason();
        // Decoded tile by tile (a step for each tile besides each row), not by the library as a whole.
        EXPECT_GT(steps.load(), c.storedRows);
        ASSERT_EQ(got->width, c.width);
        ASSERT_EQ(got->height, c.height);
        int worst = 0;
        for (size_t i = 0; i < got->pixels.size(); ++i)
            worst = std::max(worst, std::abs(int(got->pixels[i]) - int(expected.pixels[i])));
        // Where chroma changes from pixel to pixel the library's own conversion lands a few levels
        // away from the plain one; a tile out of place or turned wrongly is off by far more.
        EXPECT_LE(worst, 8);
    }
}

TEST(AreaResize, WeightsPartialPixelsByExactCoverage) {
    RgbaImage src(3, 1);
    const uint8_t values[3] = {0, 90, 180};
    for (int x = 0; x < 3; ++x) std::memset(src.row(0) + x * 4, values[x], 3), src.row(0)[x * 4 + 3] = 255;
    RgbaImage out = resizeArea(src, 2, 1);
    ASSERT_EQ(out.width, 2);
    // Output 0 covers pixel 0 and half of pixel 1: (0 + 45) / 1.5 = 30; output 1: (45 + 180) / 1.5 = 150.
    EXPECT_EQ(out.row(0)[0], 30);
    EXPECT_EQ(out.row(0)[4], 150);
}

TEST(AreaResize, HalvingGivesTheRoundedMeanOfEachFourPixels) {
    // Wide enough for the vector paths, with the brightest samples beside the darkest: each output is
    // (sum of its 2 x 2 source samples + 2) / 4, exactly, at every place of a row.
    RgbaImage src(70, 6);
    uint32_t seed = 11;
    for (uint8_t& v : src.pixels) {
        seed = seed * 1664525u + 1013904223u;
        v = (seed >> 28) < 4 ? 255 : (seed >> 28) < 8 ? 0 : uint8_t(seed >> 24);
    }
    const RgbaImage out = resizeArea(src, 35, 3, false);
    ASSERT_EQ(out.width, 35);
    ASSERT_EQ(out.height, 3);
    int wrong = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 35 * 4; ++x) {
            const int c = x % 4, px = x / 4;
            const int sum = src.row(2 * y)[px * 8 + c] + src.row(2 * y)[px * 8 + 4 + c] + src.row(2 * y + 1)[px * 8 + c] +
                            src.row(2 * y + 1)[px * 8 + 4 + c];
            wrong += out.row(y)[x] != (sum + 2) / 4;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(AreaResize, TransparentPixelsDoNotBleedTheirColour) {
    RgbaImage src(2, 1);
    const uint8_t opaqueRed[4] = {255, 0, 0, 255}, clearGreen[4] = {0, 255, 0, 0};
    std::memcpy(src.row(0), opaqueRed, 4);
    std::memcpy(src.row(0) + 4, clearGreen, 4);
    RgbaImage out = resizeArea(src, 1, 1);
    EXPECT_EQ(out.row(0)[0], 255);
    EXPECT_EQ(out.row(0)[1], 0);
    EXPECT_EQ(out.row(0)[3], 128);
}

TEST(AreaResize, FitWithinKeepsTheAspectAndRounds) {
    struct Case {
        int w, h, max, ew, eh;
    } cases[] = {{4000, 3000, 1024, 1024, 768}, {3000, 4000, 1024, 768, 1024}, {300, 200, 1024, 300, 200},
                 {1025, 3, 1024, 1024, 3},      {5000, 1, 1024, 1024, 1},      {1000, 333, 512, 512, 170}};
    for (const auto& c : cases) {
        int w, h;
        fitWithin(c.w, c.h, c.max, w, h);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
    }
}

}  // namespace
}  // namespace gz
