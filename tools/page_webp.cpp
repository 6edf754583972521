// Turns PNG files into WebP for the web page's package where that makes them smaller: lossless, or
// lossy at a given quality (photos and scans, where nobody can tell; alpha stays exact). A file is
// replaced (FILE.png removed, FILE.webp written, its name printed) only when the WebP is at least a
// tenth smaller; the others are left as they are.
//   gramzel-page-webp [--lossy QUALITY] FILE.png...
#include <spng.h>
#include <webp/encode.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool readRgba(const std::string& path, std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgba, int& w, int& h) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    spng_ctx* ctx = spng_ctx_new(0);
    spng_ihdr ihdr{};
    size_t size = 0;
    bool ok = spng_set_png_buffer(ctx, bytes.data(), bytes.size()) == 0 && spng_get_ihdr(ctx, &ihdr) == 0 &&
              spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
    if (ok) {
        rgba.resize(size);
        ok = spng_decode_image(ctx, rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
        w = int(ihdr.width);
        h = int(ihdr.height);
    }
    spng_ctx_free(ctx);
    return ok;
}

std::vector<uint8_t> encode(const std::vector<uint8_t>& rgba, int w, int h, int lossyQuality) {
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) return {};
    if (lossyQuality > 0) {
        config.quality = float(lossyQuality);
        config.method = 6;
        config.use_sharp_yuv = 1;
        config.alpha_quality = 100;
    } else {
        WebPConfigLosslessPreset(&config, 9);
    }
    picture.use_argb = 1;
    picture.width = w;
    picture.height = h;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    std::vector<uint8_t> out;
    if (WebPPictureImportRGBA(&picture, rgba.data(), w * 4) && WebPEncode(&config, &picture))
        out.assign(writer.mem, writer.mem + writer.size);
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&writer);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int quality = 0, first = 1;
    if (argc > 2 && std::string(argv[1]) == "--lossy") {
        quality = std::atoi(argv[2]);
        first = 3;
    }
    int failed = 0;
    for (int i = first; i < argc; ++i) {
        const std::string path = argv[i];
        std::vector<uint8_t> bytes, rgba;
        int w = 0, h = 0;
        if (!readRgba(path, bytes, rgba, w, h)) {
            std::cerr << path << ": not a readable PNG\n";
            ++failed;
            continue;
        }
        const std::vector<uint8_t> webp = encode(rgba, w, h, quality);
        if (webp.empty()) {
            std::cerr << path << ": cannot encode\n";
            ++failed;
            continue;
        }
        if (webp.size() * 10 > bytes.size() * 9) continue;
        const std::filesystem::path to = std::filesystem::path(path).replace_extension(".webp");
        std::ofstream(to, std::ios::binary).write(reinterpret_cast<const char*>(webp.data()), std::streamsize(webp.size()));
        std::filesystem::remove(path);
        std::cout << path << '\n';
    }
    return failed ? 1 : 0;
}
