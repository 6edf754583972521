#include "platform/services/ImageImport.h"

#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <spng.h>
#include <turbojpeg.h>
#include <webp/encode.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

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

// HEIC or AVIF made by Debian's heif-enc from a PNG of the image; empty when the tool failed.
std::vector<uint8_t> heifEncOf(const RgbaImage& img, bool avif) {
    test::TempDir tmp;
    const std::string png = tmp / "in.png", out = tmp / (avif ? "out.avif" : "out.heic");
    const std::vector<uint8_t> bytes = pngOf({img.width, img.height, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, img.pixels, {}});
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string command = "heif-enc -q 90 --no-alpha " + std::string(avif ? "-A " : "") + "-o " + out + " " + png +
                                " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command << " (heif-enc comes with libheif-examples)";
    std::ifstream in(out, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
