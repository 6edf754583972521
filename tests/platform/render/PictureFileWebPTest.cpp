// Picture asset files kept as WebP (as the page's package keeps them where that is smaller) decode to
// the same picture as the PNG of the same pixels: same size, same pixel format, same rows in the same
// order; a broken one is an error, not a crash or a half picture.

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <filesystem>
#include <fstream>

#include "platform/render/PictureFiles.h"
#include "support/PngFiles.h"

namespace gz::test {
namespace {

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> losslessWebP(const std::vector<uint8_t>& rgba, int w, int h) {
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &out);
    std::vector<uint8_t> bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

// Top-down RGBA rows with every pixel different; alpha varies unless `opaque`.
std::vector<uint8_t> pattern(int w, int h, bool opaque) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {uint8_t(x * 30), uint8_t(y * 40), uint8_t(x * y * 7 + 5),
                                     uint8_t(opaque ? 255 : 60 + x * 20 + y * 3)});
    return rgba;
}

class PictureFileWebP : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("gramzel-webp-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(PictureFileWebP, DecodesAsThePngOfTheSamePixels) {
    const int w = 7, h = 5;
    for (bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque" : "with alpha");
        const std::vector<uint8_t> rgba = pattern(w, h, opaque);
        std::vector<uint8_t> rows = rgba;
        uint8_t colorType = 6;
        if (opaque) {
            // An opaque PNG is RGB: both files say they have no alpha.
            rows.clear();
            for (size_t i = 0; i < rgba.size(); i += 4) rows.insert(rows.end(), rgba.begin() + long(i), rgba.begin() + long(i) + 3);
            colorType = 2;
        }
        writeFile(dir / "p.png", writePng(w, h, colorType, 8, rows));
        writeFile(dir / "p.webp", losslessWebP(rgba, w, h));
        const DecodedPicture png = decodePictureFile((dir / "p.png").string());
        const DecodedPicture webp = decodePictureFile((dir / "p.webp").string());
        ASSERT_TRUE(png.error.empty()) << png.error;
        ASSERT_TRUE(webp.error.empty()) << webp.error;
        EXPECT_EQ(webp.width, w);
        EXPECT_EQ(webp.height, h);
        EXPECT_EQ(webp.format, opaque ? PixelFormat::RGB8 : PixelFormat::RGBA8);
        EXPECT_EQ(webp.format, png.format);
        EXPECT_EQ(webp.pixels, png.pixels);
        // Rows from the bottom: the file's first pixel is in the last row.
        const size_t lastRow = size_t(h - 1) * w * bytesPerPixel(webp.format);
        ASSERT_GT(webp.pixels.size(), lastRow + 2);
        EXPECT_EQ(webp.pixels[lastRow + 2], rgba[2]);
    }
}

TEST_F(PictureFileWebP, ABrokenFileIsAnErrorWithNoPixels) {
    const std::vector<uint8_t> good = losslessWebP(pattern(40, 30, false), 40, 30);
    std::vector<uint8_t> header(good.begin(), good.begin() + 12);
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> garbled = good;
    for (size_t i = 40; i < garbled.size(); ++i) garbled[i] = uint8_t(garbled[i] * 131 + 7);
    for (const auto& [name, bytes] : std::vector<std::pair<const char*, std::vector<uint8_t>>>{
             {"header only", header}, {"cut in half", cut}, {"garbled", garbled}}) {
        SCOPED_TRACE(name);
        writeFile(dir / "b.png", bytes);
        const DecodedPicture d = decodePictureFile((dir / "b.png").string());
        EXPECT_FALSE(d.error.empty());
        EXPECT_TRUE(d.pixels.empty());
    }
}

}  // namespace
}  // namespace gz::test
