// Photo import at the size the capture and gallery roads ask for: a 4000x3000 camera photo brought
// down to 1024 pixels on its longer side.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/render/Picture.h"
#include "platform/services/ImageImport.h"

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

void runImport(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        state.SkipWithError("could not make the test image");
        return;
    }
    for (auto _ : state) {
        gz::Ref<gz::Picture> picture = gz::loadImageFromBytes(bytes, 1024, "benchmark image");
        if (!picture || picture->width() != 1024 || picture->height() != 768) {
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

void BM_ImportPng4000x3000To1024(benchmark::State& state) {
    static const std::vector<uint8_t> png = photoPng();
    runImport(state, png);
}
BENCHMARK(BM_ImportPng4000x3000To1024)->Unit(benchmark::kMillisecond);

}  // namespace
