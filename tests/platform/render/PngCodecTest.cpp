// The PNG codec against files written by hand and by an independent library: interlaced files,
// damaged ones, and the same rows whether the image data is inflated at once or in pieces.

#include "platform/render/PngCodec.h"

#include <gtest/gtest.h>
#include <spng.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/Log.h"
#include "support/PngFiles.h"

namespace gz {
namespace {

void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBe32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBe32(out, uint32_t(crc32(0, out.data() + start, uInt(data.size() + 4))));
}

// A file written chunk by chunk: the image data given as it is once inflated (filter bytes and rows).
struct HandPng {
    uint32_t width = 1, height = 1;
    uint8_t depth = 8, colorType = 6, interlace = 0;
    std::vector<uint8_t> inflated;
    size_t idatBytes = 0;  // splits the compressed data into chunks this long; 0: one chunk
    std::vector<std::pair<const char*, std::vector<uint8_t>>> before;  // chunks before the image data

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        std::vector<uint8_t> header;
        putBe32(header, width);
        putBe32(header, height);
        header.insert(header.end(), {depth, colorType, 0, 0, interlace});
        putChunk(out, "IHDR", header);
        for (const auto& [type, data] : before) putChunk(out, type, data);
        std::vector<uint8_t> stream(compressBound(uLong(inflated.size())));
        uLongf n = uLongf(stream.size());
        compress2(stream.data(), &n, inflated.data(), uLong(inflated.size()), 9);
        stream.resize(n);
        const size_t step = idatBytes ? idatBytes : stream.size();
        for (size_t at = 0; at < stream.size(); at += step)
            putChunk(out, "IDAT",
                     std::vector<uint8_t>(stream.begin() + at, stream.begin() + std::min(stream.size(), at + step)));
        putChunk(out, "IEND", {});
        return out;
    }
};

// A pixel that tells its place: x, y (from the top) and a mix of both.
Color32 place(uint32_t x, uint32_t y) { return {uint8_t(x * 7), uint8_t(y * 11), uint8_t(x ^ y), uint8_t(200 + x % 50)}; }

// Every row of a reader as RGBA8, rows from the top; empty when a row fails.
std::vector<uint8_t> readAll(PngReader& reader) {
    std::vector<uint8_t> all(size_t(reader.width()) * reader.height() * 4);
    for (uint32_t y = 0; y < reader.height(); ++y)
        if (!reader.readRow(all.data() + size_t(y) * reader.width() * 4, PixelFormat::RGBA8)) return {};
    return all;
}

// The three ways a reader inflates: in one call, in pieces on a thread of its own, in pieces in line.
struct InflateMode {
    const char* name;
    size_t budget;
    bool ahead;
};
const InflateMode kModes[] = {{"whole", SIZE_MAX, true}, {"pieces ahead", 0, true}, {"pieces in line", 0, false}};

class PngCodec : public ::testing::Test {
protected:
    void SetUp() override { Log::setQuiet(true); }
    void TearDown() override { Resources::destroyAll(); }
};

TEST_F(PngCodec, InterlacedPassesLandOnTheirPixels) {
    // Adam7 with sides that leave some passes short or empty; Sub-filtered rows on every other row.
    static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& [w, h] : {std::pair{13u, 11u}, std::pair{3u, 2u}, std::pair{1u, 9u}}) {
        HandPng png;
        png.width = w, png.height = h, png.interlace = 1;
        for (const auto& p : passes) {
            bool sub = false;
            for (uint32_t y = p[1]; y < h; y += p[3], sub = !sub) {
                if (uint32_t(p[0]) >= w) break;
                png.inflated.push_back(sub ? 1 : 0);
                Color32 left{0, 0, 0, 0};
                for (uint32_t x = p[0]; x < w; x += p[2]) {
                    const Color32 c = place(x, y);
                    const uint8_t raw[4] = {c.r, c.g, c.b, c.a}, prev[4] = {left.r, left.g, left.b, left.a};
                    for (int i = 0; i < 4; ++i) png.inflated.push_back(uint8_t(raw[i] - (sub ? prev[i] : 0)));
                    left = c;
                }
            }
        }
        const std::vector<uint8_t> file = png.bytes();
        PngReader reader(file);
        ASSERT_TRUE(reader.ok()) << reader.error();
        const std::vector<uint8_t> all = readAll(reader);
        ASSERT_FALSE(all.empty()) << reader.error();
        int wrong = 0;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t* p = &all[(size_t(y) * w + x) * 4];
                wrong += Color32(p[0], p[1], p[2], p[3]) != place(x, y);
            }
        EXPECT_EQ(wrong, 0) << w << " x " << h;
    }
}

TEST_F(PngCodec, InflatingInPiecesGivesTheSameRows) {
    // Files from an independent writer (every filter, several colour types), our own, and one whose
    // compressed data is spread over many small chunks.
    uint32_t seed = 1;
    auto noise = [&seed](size_t n, bool smooth) {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            v[i] = smooth ? uint8_t(i / 7 + (seed >> 29)) : uint8_t(seed >> 24);
        }
        return v;
    };
    Ref<Picture> big = Picture::adopt(700, 600, PixelFormat::RGBA8, noise(700 * 600 * 4, false));
    const std::vector<std::vector<uint8_t>> files = {
        writePng(61, 40, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, noise(61 * 40 * 4, true)),
        writePng(33, 17, SPNG_COLOR_TYPE_TRUECOLOR, 8, noise(33 * 17 * 3, true)),
        writePng(50, 9, SPNG_COLOR_TYPE_GRAYSCALE, 8, noise(50 * 9, false)),
        [&noise] {
            HandPng png{90, 40, 8, 0, 0, noise(40 * 91, true), 100, {}};
            for (int y = 0; y < 40; ++y) png.inflated[size_t(y) * 91] = uint8_t(y % 5);  // every filter
            return png.bytes();
        }(),
        big->encodePng(),
    };
    for (size_t i = 0; i < files.size(); ++i) {
        PngReader whole(files[i], SIZE_MAX);
        const std::vector<uint8_t> a = readAll(whole);
        ASSERT_FALSE(a.empty()) << i << ": " << whole.error();
        for (const InflateMode& mode : kModes) {
            PngReader rows(files[i], mode.budget, mode.ahead);
            EXPECT_EQ(a, readAll(rows)) << i << ", " << mode.name << ": " << rows.error();
        }
    }
    // Our file is read by the independent library too, with the same pixels.
    spng_ctx* ctx = spng_ctx_new(0);
    const std::vector<uint8_t>& ours = files.back();
    spng_set_png_buffer(ctx, ours.data(), ours.size());
    std::vector<uint8_t> decoded(700 * 600 * 4);
    EXPECT_EQ(spng_decode_image(ctx, decoded.data(), decoded.size(), SPNG_FMT_RGBA8, 0), 0);
    spng_ctx_free(ctx);
    for (int y = 0; y < 600; ++y)
        ASSERT_EQ(std::memcmp(&decoded[size_t(y) * 2800], big->row(599 - y).data(), 2800), 0) << "row " << y;
}

TEST_F(PngCodec, EveryRowFilterDecodesAsTheIndependentLibraryDoes) {
    // Each filter also on the first row (nothing above) and on rows narrower than one pixel's bytes
    // would suggest, for three and four bytes a pixel; the filter changing every row and in runs of
    // three and six rows (the reader unfilters neighbouring rows of one filter together, two or four).
    uint32_t seed = 7;
    for (const auto& [colorType, channels] : {std::pair<uint8_t, uint32_t>{6, 4}, {2, 3}}) {
        for (const int run : {1, 3, 6})
        for (uint8_t first = 0; first < 5; ++first) {
            for (const uint32_t width : {1u, 2u, 37u}) {
                const uint32_t height = 13, rowBytes = width * channels + 1;
                HandPng png{width, height, 8, colorType, 0, std::vector<uint8_t>(size_t(rowBytes) * height), 0, {}};
                for (size_t i = 0; i < png.inflated.size(); ++i) {
                    seed = seed * 1664525u + 1013904223u;
                    png.inflated[i] = uint8_t(seed >> 24);
                }
                for (uint32_t y = 0; y < height; ++y) png.inflated[size_t(y) * rowBytes] = uint8_t((first + y / run) % 5);
                const std::vector<uint8_t> file = png.bytes();

                spng_ctx* ctx = spng_ctx_new(0);
                spng_set_png_buffer(ctx, file.data(), file.size());
                std::vector<uint8_t> theirs(size_t(width) * height * 4);
                EXPECT_EQ(spng_decode_image(ctx, theirs.data(), theirs.size(), SPNG_FMT_RGBA8, 0), 0);
                spng_ctx_free(ctx);
                for (const InflateMode& mode : {kModes[0], kModes[1]}) {
                    PngReader reader(file, mode.budget, mode.ahead);
                    const std::vector<uint8_t> ours = readAll(reader);
                    ASSERT_FALSE(ours.empty()) << reader.error();
                    EXPECT_EQ(ours, theirs) << "colour type " << int(colorType) << ", first filter " << int(first)
                                            << ", width " << width << ", runs of " << run << ", " << mode.name;
                }
            }
        }
    }
}

TEST_F(PngCodec, SlicedEncodeIsOneStreamThatOtherDecodersRead) {
    // Large enough for several slices; smooth rows with noise, so blocks of every kind come out (the
    // flat margin compresses to long matches, the noise to literals), in the three formats.
    uint32_t seed = 3;
    for (const PixelFormat format : {PixelFormat::RGBA8, PixelFormat::RGB8, PixelFormat::A8}) {
        const int w = 1200, h = 1800, bpp = bytesPerPixel(format);
        std::vector<uint8_t> pixels(size_t(w) * h * bpp);
        for (size_t i = 0; i < pixels.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            const size_t y = i / (size_t(w) * bpp);
            pixels[i] = y < 200 ? 40 : uint8_t(i / 97 + (seed >> 29) * (y % 3));
        }
        SCOPED_TRACE("format " + std::to_string(int(format)));
        const std::vector<uint8_t> one = encodePng(pixels, w, h, format, false, 5, 1);
        const std::vector<uint8_t> sliced = encodePng(pixels, w, h, format, false, 5, 4);
        ASSERT_FALSE(one.empty());
        ASSERT_FALSE(sliced.empty());
        EXPECT_NE(one, sliced) << "the slices took a path of their own";
        EXPECT_NEAR(double(sliced.size()) / double(one.size()), 1.0, 0.01);

        // The independent library reads it (zlib's inflate underneath, the checksum checked).
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, sliced.data(), sliced.size());
        size_t decodedBytes = 0;
        const int fmt = format == PixelFormat::RGBA8 ? SPNG_FMT_RGBA8 : format == PixelFormat::RGB8 ? SPNG_FMT_RGB8 : SPNG_FMT_G8;
        ASSERT_EQ(spng_decoded_image_size(ctx, fmt, &decodedBytes), 0);
        std::vector<uint8_t> decoded(decodedBytes);
        EXPECT_EQ(spng_decode_image(ctx, decoded.data(), decoded.size(), fmt, 0), 0);
        spng_ctx_free(ctx);
        EXPECT_TRUE(decoded == pixels) << "the pixels come back as they went in";
        // And so does ours, inflating at once and in pieces.
        for (const InflateMode& mode : kModes) {
            PngReader reader(sliced, mode.budget, mode.ahead);
            std::vector<uint8_t> rows(pixels.size());
            bool read = reader.ok();
            for (int y = 0; read && y < h; ++y) read = reader.readRow(rows.data() + size_t(y) * w * bpp, format);
            EXPECT_TRUE(read) << reader.error();
            EXPECT_TRUE(rows == pixels);
        }
    }
}

TEST_F(PngCodec, AReaderLeftPartWayStopsItsInflating) {
    // Image data for many more buffers than the reader keeps: the thread inflating ahead is waiting
    // for room when the reader goes away after a few rows.
    const uint32_t w = 2048, h = 1536;
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 / 5 + i / 8192);
    Ref<Picture> picture = Picture::adopt(int(w), int(h), PixelFormat::RGBA8, std::vector<uint8_t>(pixels));
    const std::vector<uint8_t> file = picture->encodePng();
    for (int rows : {1, 300}) {
        PngReader reader(file, 0, true);
        std::vector<uint8_t> row(size_t(w) * 4);
        for (int y = 0; y < rows; ++y) ASSERT_TRUE(reader.readRow(row.data(), PixelFormat::RGBA8)) << reader.error();
    }
    PngReader reader(file, 0, true);
    const std::vector<uint8_t> all = readAll(reader);
    ASSERT_FALSE(all.empty()) << reader.error();
    // Pictures store rows from the bottom; the file's first row is the picture's last.
    EXPECT_EQ(std::memcmp(all.data(), picture->row(int(h) - 1).data(), size_t(w) * 4), 0);
    EXPECT_EQ(std::memcmp(all.data() + (all.size() - size_t(w) * 4), picture->row(0).data(), size_t(w) * 4), 0);
}

TEST_F(PngCodec, DamagedFilesAreRefusedWithAReason) {
    auto rgba = [](uint32_t w, uint32_t h, uint8_t filter) {
        HandPng png;
        png.width = w, png.height = h;
        for (uint32_t y = 0; y < h; ++y) {
            png.inflated.push_back(filter);
            for (uint32_t x = 0; x < w * 4; ++x) png.inflated.push_back(uint8_t(x + y));
        }
        return png;
    };
    HandPng shortData = rgba(8, 8, 0);
    shortData.inflated.resize(shortData.inflated.size() - 33);
    HandPng extraData = rgba(8, 8, 0);
    extraData.inflated.resize(extraData.inflated.size() + 33, 0);
    HandPng badFilter = rgba(8, 8, 2);
    badFilter.inflated[33 * 5] = 9;
    HandPng unknownCritical = rgba(4, 4, 0);
    unknownCritical.before.push_back({"ABCD", {1, 2, 3}});
    HandPng ancillary = rgba(4, 4, 0);
    ancillary.before.push_back({"tEXt", {'a', 0, 'b'}});
    HandPng noPalette = rgba(4, 4, 0);
    noPalette.colorType = 3;
    HandPng badDepth = rgba(4, 4, 0);
    badDepth.colorType = 2, badDepth.depth = 4;
    // More than the reader's few megabytes of buffers beyond the last row.
    HandPng farTooMuch = rgba(1024, 1024, 0);
    farTooMuch.inflated.resize(farTooMuch.inflated.size() * 2, 0);
    std::vector<uint8_t> damagedChunk = rgba(8, 8, 0).bytes();
    damagedChunk[damagedChunk.size() - 20] ^= 0x40;  // inside the image data

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* reason;  // empty: the file is fine
    };
    const std::vector<Case> cases = {
        {"short image data", shortData.bytes(), "ends early"},
        {"extra image data", extraData.bytes(), "more image data"},
        {"megabytes of extra image data", farTooMuch.bytes(), "more image data"},
        {"unknown row filter", badFilter.bytes(), "row filter"},
        {"unknown critical chunk", unknownCritical.bytes(), "unknown critical chunk ABCD"},
        {"unknown ancillary chunk", ancillary.bytes(), ""},
        {"palette colour without a palette", noPalette.bytes(), "without its palette"},
        {"truecolour of 4 bits", badDepth.bytes(), "unsupported header"},
        {"damaged checksum", damagedChunk, "IDAT is damaged"},
        {"cut after the header", std::vector<uint8_t>(damagedChunk.begin(), damagedChunk.begin() + 33), "ends early"},
    };
    for (const Case& c : cases) {
        for (const InflateMode& mode : kModes) {
            SCOPED_TRACE(std::string(c.what) + ", " + mode.name);
            PngReader reader(c.file, mode.budget, mode.ahead);
            const bool read = reader.ok() && !readAll(reader).empty();
            if (!*c.reason) {
                EXPECT_TRUE(read) << reader.error();
                continue;
            }
            EXPECT_FALSE(read);
            EXPECT_NE(reader.error().find(c.reason), std::string::npos) << reader.error();
        }
    }
}

}  // namespace
}  // namespace gz
