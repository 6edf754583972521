// Writes the binary seed files of the fuzz corpora with the app's own encoders: small JPEGs (with
// and without an EXIF orientation), PNGs, a WebP and hint-flags files. scripts/fuzz-corpus runs it.
#include <turbojpeg.h>
#include <webp/encode.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Picture.h"
#include "platform/services/ImageImport.h"
#include "store/NivoltaPopUpData.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::vector<uint8_t>& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

gz::RgbaImage gradient(int w, int h) {
    gz::RgbaImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.row(y) + x * 4;
            p[0] = static_cast<uint8_t>(x * 255 / w);
            p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = static_cast<uint8_t>((x + y) * 7);
            p[3] = static_cast<uint8_t>(255 - x * 100 / w);
        }
    return img;
}

// An APP1 segment with a little-endian TIFF header and one Orientation entry, right after SOI.
std::vector<uint8_t> withExifOrientation(std::vector<uint8_t> jpeg, uint8_t orientation) {
    std::vector<uint8_t> seg = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                                0x12, 0x01, 3, 0, 1, 0, 0, 0, orientation, 0, 0, 0, 0, 0, 0, 0};
    jpeg.insert(jpeg.begin() + 2, seg.begin(), seg.end());
    return jpeg;
}

std::vector<uint8_t> pngOf(const gz::RgbaImage& img, gz::PixelFormat format) {
    auto pic = gz::Picture::create(img.width, img.height, format);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.row(y) + x * 4;
            pic->setPixel32(x, y, {p[0], p[1], p[2], p[3]});
        }
    pic->apply();
    return pic->encodePng();
}

// A progressive JPEG, made by the JPEG library itself.
std::vector<uint8_t> progressiveJpegOf(const gz::RgbaImage& img) {
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> bytes;
    if (tjCompress2(tj, img.pixels.data(), img.width, 0, img.height, TJPF_RGBA, &out, &size, TJSAMP_420, 80,
                    TJFLAG_PROGRESSIVE) == 0)
        bytes.assign(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

// The last scan repeated `extra` times before the end marker: a small file that costs a pass over
// the whole image per scan.
std::vector<uint8_t> withLastScanRepeated(std::vector<uint8_t> jpeg, int extra) {
    size_t last = 0;
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) last = i;
    if (last == 0 || jpeg.size() < 4) return jpeg;
    const std::vector<uint8_t> scan(jpeg.begin() + std::ptrdiff_t(last), jpeg.end() - 2);
    for (int i = 0; i < extra; ++i) jpeg.insert(jpeg.end() - 2, scan.begin(), scan.end());
    return jpeg;
}

// The image target reads its first byte as the size asked for.
std::vector<uint8_t> sized(uint8_t sizeByte, std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), sizeByte);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_make_corpus CORPUS_DIR\n";
        return 2;
    }
    gz::Log::setQuiet(true);
    fs::path out = argv[1];
    auto small = gradient(24, 16);
    auto jpeg = gz::encodeJpeg(small, 80);
    if (!jpeg) return 1;
    write(out / "image_import/jpeg", sized(10, jpeg.value()));
    write(out / "image_import/jpeg-exif6", sized(2, withExifOrientation(jpeg.value(), 6)));
    // The whole image without its end marker, which is read; and more scans than are allowed.
    write(out / "image_import/jpeg-no-end-marker",
          sized(10, std::vector<uint8_t>(jpeg.value().begin(), jpeg.value().end() - 2)));
    const auto progressive = progressiveJpegOf(small);
    write(out / "image_import/jpeg-progressive", sized(5, progressive));
    write(out / "image_import/jpeg-many-scans", sized(5, withLastScanRepeated(progressive, 600)));
    write(out / "image_import/png-rgba", sized(1, pngOf(small, gz::PixelFormat::RGBA8)));
    write(out / "image_import/png-rgb", sized(0, pngOf(small, gz::PixelFormat::RGB8)));
    uint8_t* webp = nullptr;
    size_t webpSize = WebPEncodeLosslessRGBA(small.pixels.data(), small.width, small.height, small.width * 4, &webp);
    write(out / "image_import/webp", sized(3, std::vector<uint8_t>(webp, webp + webpSize)));
    WebPFree(webp);
    write(out / "png_roundtrip/png-rgba", pngOf(small, gz::PixelFormat::RGBA8));
    write(out / "png_roundtrip/png-rgb", pngOf(gradient(5, 9), gz::PixelFormat::RGB8));

    // The sticker folder target reads files as: name length, name, two bytes of length, bytes.
    std::vector<uint8_t> folder;
    auto addFile = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        folder.push_back(static_cast<uint8_t>(name.size()));
        folder.insert(folder.end(), name.begin(), name.end());
        folder.push_back(static_cast<uint8_t>(bytes.size()));
        folder.push_back(static_cast<uint8_t>(bytes.size() >> 8));
        folder.insert(folder.end(), bytes.begin(), bytes.end());
    };
    auto sticker = pngOf(gradient(8, 8), gz::PixelFormat::RGBA8);
    addFile("20240101120000_00_0.png", sticker);
    addFile("a_b_c_d.png", sticker);
    addFile("STICKER_A_B.PNG", sticker);
    addFile("readme.txt", {'h', 'i'});
    write(out / "sticker_folder/mixed", folder);

    // Nodes nested past the loader's limit.
    std::string deep = R"({"nodes": [)";
    for (int i = 0; i < 200; ++i) deep += R"({"name": "N", "children": [)";
    for (int i = 0; i < 200; ++i) deep += "]}";
    deep += "]}";
    write(out / "scene_loader/deep-nesting.json", std::vector<uint8_t>(deep.begin(), deep.end()));

    gz::NivoltaPopUpData none, all;
    all.popUpWelcomeComplete = all.popUpWelcome2Complete = all.popUpRubberComplete = true;
    auto a = none.encode(), b = all.encode();
    if (!a || !b) return 1;
    write(out / "hint_file/none", a.value());
    write(out / "hint_file/some", b.value());
    std::cout << "seed files written to " << out.string() << "\n";
    return 0;
}
