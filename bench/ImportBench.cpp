// Photo import at the size the capture and gallery roads ask for (a 4000x3000 camera photo brought
// down to 1024 pixels on its longer side), and the app's start up to its first frame, which decodes
// the start scene's pictures.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <spng.h>
#include <turbojpeg.h>

#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Registration.h"
#include "platform/core/Log.h"
#include "platform/io/Assets.h"
#include "platform/render/Picture.h"
#include "platform/render/PictureFiles.h"
#include "platform/render/Renderer.h"
#include "platform/render/StreamInflater.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/ImageImport.h"
#include "platform/services/Services.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Smooth shading, hard edges and sensor-like noise: the mix that makes a real photo cost what it
// costs to decode (flat test images compress to nothing and decode too fast).
gz::RgbaImage photoLike() {
    gz::RgbaImage img(kWidth, kHeight);
    uint32_t noise = 2463534242u;
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* p = img.row(y);
        for (int x = 0; x < kWidth; ++x, p += 4) {
            noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
            const int grain = static_cast<int>(noise & 31) - 16;
            const float shade = 0.5f + 0.5f * std::sin(x * 0.004f) * std::cos(y * 0.003f);
            const bool stripe = ((x / 37) + (y / 53)) % 2 == 0;
            const int base = static_cast<int>(shade * 200.0f) + (stripe ? 30 : 0);
            p[0] = static_cast<uint8_t>(std::clamp(base + grain, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(base * 3 / 4 + grain + (x * 64 / kWidth), 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(255 - base + grain / 2, 0, 255));
            p[3] = 255;
        }
    }
    return img;
}

std::vector<uint8_t> photoJpeg() {
    gz::RgbaImage img = photoLike();
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, img.pixels.data(), img.width, 0, img.height, TJPF_RGBA, &out, &size, TJSAMP_420, 90, 0);
    std::vector<uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

std::vector<uint8_t> photoPng() {
    gz::RgbaImage img = photoLike();
    gz::Ref<gz::Picture> picture = gz::Picture::create(kWidth, kHeight, gz::PixelFormat::RGBA8, false);
    picture->rawMutable() = img.pixels;
    std::vector<uint8_t> bytes = picture->encodePng();
    picture->destroy();
    return bytes;
}

// The photo as common encoders write photos: every row Paeth-filtered, zlib's default level; RGB.
std::vector<uint8_t> photoPngPaeth() {
    gz::RgbaImage img = photoLike();
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    for (size_t i = 0, n = size_t(kWidth) * kHeight; i < n; ++i) std::memcpy(&rgb[i * 3], &img.pixels[i * 4], 3);
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_PAETH);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 6);
    spng_ihdr ihdr{uint32_t(kWidth), uint32_t(kHeight), 8, SPNG_COLOR_TYPE_TRUECOLOR, 0, 0, 0};
    spng_set_ihdr(ctx, &ihdr);
    std::vector<uint8_t> out;
    if (spng_encode_image(ctx, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
        size_t len = 0;
        int err = 0;
        auto* buf = static_cast<uint8_t*>(spng_get_png_buffer(ctx, &len, &err));
        if (buf) out.assign(buf, buf + len);
        std::free(buf);
    }
    spng_ctx_free(ctx);
    return out;
}

// The compressed image data of a PNG file: its IDAT chunks in turn.
std::vector<std::span<const uint8_t>> imageDataOf(const std::vector<uint8_t>& png) {
    std::vector<std::span<const uint8_t>> pieces;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) pieces.emplace_back(png.data() + at + 8, length);
        at += 12 + size_t(length);
    }
    return pieces;
}

// The inflate alone of the Paeth photo's image data, a megabyte at a time as the reader does, and
// in one call by libdeflate into a buffer of the whole size: where the import's time goes.
void BM_InflatePngPaeth4000x3000(benchmark::State& state) {
    static const std::vector<uint8_t> png = photoPngPaeth();
    const auto pieces = imageDataOf(png);
    std::vector<uint8_t> window(gz::StreamInflater::kHistory + (size_t(1) << 20));
    for (auto _ : state) {
        gz::StreamInflater z(pieces);
        gz::StreamInflater::Status status = gz::StreamInflater::Status::Paused;
        uint8_t* const start = window.data() + gz::StreamInflater::kHistory;
        uint8_t* out = start;
        while (status == gz::StreamInflater::Status::Paused) {
            std::memmove(window.data(), out - gz::StreamInflater::kHistory, gz::StreamInflater::kHistory);
            out = start;
            status = z.inflate(out, window.data() + window.size(), z.produced() ? window.data() : start);
        }
        if (status != gz::StreamInflater::Status::Ended || z.produced() != uint64_t(kHeight) * (kWidth * 3 + 1)) {
            state.SkipWithError(z.error().c_str());
            return;
        }
    }
}
BENCHMARK(BM_InflatePngPaeth4000x3000)->Unit(benchmark::kMillisecond);

void BM_InflatePngPaethOneCall4000x3000(benchmark::State& state) {
    static const std::vector<uint8_t> png = photoPngPaeth();
    std::vector<uint8_t> stream;
    for (auto piece : imageDataOf(png)) stream.insert(stream.end(), piece.begin(), piece.end());
    std::vector<uint8_t> out(size_t(kHeight) * (kWidth * 3 + 1));
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> fresh(new uint8_t[out.size()]);  // fresh pages, as the reader had them
        if (libdeflate_zlib_decompress(d, stream.data(), stream.size(), fresh.get(), out.size(), nullptr) !=
            LIBDEFLATE_SUCCESS) {
            state.SkipWithError("libdeflate failed");
            break;
        }
    }
    libdeflate_free_decompressor(d);
}
BENCHMARK(BM_InflatePngPaethOneCall4000x3000)->Unit(benchmark::kMillisecond);

// A photo of 1000 x 1000, the size where the import's fixed costs show beside the decode.
std::vector<uint8_t> smallPhotoJpeg() {
    gz::RgbaImage img = photoLike();
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, img.pixels.data(), 1000, kWidth * 4, 1000, TJPF_RGBA, &out, &size, TJSAMP_420, 90, 0);
    std::vector<uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

void runImport(benchmark::State& state, const std::vector<uint8_t>& bytes, int width = 1024, int height = 768) {
    if (bytes.empty()) {
        state.SkipWithError("could not make the test image");
        return;
    }
    for (auto _ : state) {
        gz::Ref<gz::Picture> picture = gz::loadImageFromBytes(bytes, 1024, "benchmark image");
        if (!picture || picture->width() != width || picture->height() != height) {
            state.SkipWithError("import gave the wrong picture");
            return;
        }
        picture->destroy();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_ImportJpeg4000x3000To1024(benchmark::State& state) {
    static const std::vector<uint8_t> jpeg = photoJpeg();
    runImport(state, jpeg);
}
BENCHMARK(BM_ImportJpeg4000x3000To1024)->Unit(benchmark::kMillisecond);

// The photo as a HEIC file made by heif-enc (x265's fastest preset, so that making it stays short);
// empty when the tool is missing. `path` receives the file for the whole-process comparison.
std::vector<uint8_t> photoHeic(std::string& path) {
    const std::string dir = (std::filesystem::temp_directory_path() / "gramzel-bench-heic").string();
    std::filesystem::create_directories(dir);
    const std::string png = dir + "/photo.png";
    path = dir + "/photo.heic";
    const std::vector<uint8_t> bytes = photoPng();
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string command =
        "heif-enc -q 80 -p preset=ultrafast -p x265:pools=2 -o " + path + " " + png + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void BM_ImportHeic4000x3000To1024(benchmark::State& state) {
    static std::string path;
    static const std::vector<uint8_t> heic = photoHeic(path);
    runImport(state, heic);
    if (heic.empty()) return;
    // For comparison: Debian's own converter, as a whole process, from the same file to a JPEG.
    const auto start = std::chrono::steady_clock::now();
    const std::string command = "heif-convert " + path + " " + path + ".jpg >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0)
        state.counters["heifConvertMs"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
BENCHMARK(BM_ImportHeic4000x3000To1024)->Unit(benchmark::kMillisecond);

void BM_ImportPng4000x3000To1024(benchmark::State& state) {
    static const std::vector<uint8_t> png = photoPng();
    runImport(state, png);
}
BENCHMARK(BM_ImportPng4000x3000To1024)->Unit(benchmark::kMillisecond);

void BM_ImportPngPaeth4000x3000To1024(benchmark::State& state) {
    static const std::vector<uint8_t> png = photoPngPaeth();
    runImport(state, png);
}
BENCHMARK(BM_ImportPngPaeth4000x3000To1024)->Unit(benchmark::kMillisecond);

// The whole import of a photo that needs no reduction, beside the decode alone (below).
void BM_ImportJpeg1000x1000To1024(benchmark::State& state) {
    static const std::vector<uint8_t> jpeg = smallPhotoJpeg();
    runImport(state, jpeg, 1000, 1000);
}
BENCHMARK(BM_ImportJpeg1000x1000To1024)->Unit(benchmark::kMillisecond);

// libjpeg-turbo decoding the same file into a buffer it keeps: the floor of the import above.
void BM_DecodeJpegBare1000x1000(benchmark::State& state) {
    static const std::vector<uint8_t> jpeg = smallPhotoJpeg();
    tjhandle tj = tjInitDecompress();
    std::vector<uint8_t> pixels(1000 * 1000 * 4);
    for (auto _ : state)
        if (tjDecompress2(tj, jpeg.data(), static_cast<unsigned long>(jpeg.size()), pixels.data(), 1000, 0, 1000,
                          TJPF_RGBA, 0) != 0) {
            state.SkipWithError("the decode failed");
            break;
        }
    tjDestroy(tj);
}
BENCHMARK(BM_DecodeJpegBare1000x1000)->Unit(benchmark::kMillisecond);

// What the frame that receives a photo does on the main thread now that decoding runs on a worker:
// the reduced 1024 x 768 pixels become an applied picture.
void BM_PhotoHandOver1024(benchmark::State& state) {
    static const std::vector<uint8_t> png = photoPng();
    auto decoded = gz::decodeImage(png, 1024);
    if (!decoded) {
        state.SkipWithError("could not decode the test image");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        gz::RgbaImage copy = *decoded;
        state.ResumeTiming();
        gz::Ref<gz::Picture> picture = gz::pictureFromImage(std::move(copy));
        benchmark::DoNotOptimize(picture->premultiplied().data());
        state.PauseTiming();
        picture->destroy();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PhotoHandOver1024)->Unit(benchmark::kMillisecond);

// From nothing loaded to the first frame of the start scene at 1080 x 1920, as the app starts: engine,
// renderer with 2 workers, app objects, the scene load with its pictures decoded, the first render.
void BM_StartToFirstFrame(benchmark::State& state) {
    gz::Log::setQuiet(true);
    gz::registerAllTypes();
    const std::string dataDir = (std::filesystem::temp_directory_path() / "gramzel-bench-start").string();
    std::filesystem::create_directories(dataDir);
    for (auto _ : state) {
        state.PauseTiming();
        gz::Assets::clearCache();
        gz::PictureFiles::clear();
        gz::Resources::destroyAll();
        gz::Services::install(gz::Services::makeTest(dataDir));
        state.ResumeTiming();
        {
            gz::EngineOptions options;
            options.screenWidth = 1080;
            options.screenHeight = 1920;
            options.sceneDirs = {gz::AppOptions::defaultScenesDir()};
            gz::Engine engine(options);
            gz::Renderer renderer(2);
            engine.renderStage = &renderer;
            gz::createAppObjects();
            engine.scenes().requestLoad("Start");
            engine.frame(gz::InputState{});
            if (renderer.framesDrawn() != 1) state.SkipWithError("the first frame was not drawn");
            state.PauseTiming();
            engine.renderStage = nullptr;
            gz::destroyAppObjects();
        }
        gz::Services::reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dataDir);
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
