// The subject cut-out: "Remove background" on a 1024-pixel portrait (face search included, two
// workers), and the whole `gramzel cutout` command on a 12-megapixel camera JPEG.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/CutoutCommand.h"
#include "app/Registration.h"
#include "platform/io/Assets.h"
#include "platform/services/Files.h"
#include "platform/services/ImageImport.h"
#include "platform/vision/SubjectCutout.h"

namespace gz {
namespace {

// The generated sample portrait the app offers, as the import gives it (1024 x 1024).
const RgbaImage& portrait() {
    static const RgbaImage image = [] {
        registerAllTypes();  // the asset folders
        const std::string path = Assets::find("samples/face.png");
        Result<RgbaImage> r = readImageFile(path, 1024);
        return r ? std::move(r).value() : RgbaImage();
    }();
    return image;
}

void BM_AutoCutout1024(benchmark::State& state) {
    const RgbaImage& image = portrait();
    if (image.width == 0) {
        state.SkipWithError("no sample portrait (build the assets first)");
        return;
    }
    const ImageView view{image.pixels.data(), image.width, image.height, static_cast<size_t>(image.width) * 4, false};
    CutoutOptions options;
    options.workers = 2;
    for (auto _ : state) {
        Result<AlphaMask> mask = cutOutSubject(view, std::nullopt, options);
        if (!mask) {
            state.SkipWithError(mask.reason().c_str());
            return;
        }
        benchmark::DoNotOptimize(mask->alpha.data());
    }
    state.counters["face"] = findFace(view).has_value() ? 1 : 0;
}
BENCHMARK(BM_AutoCutout1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 4000 x 3000 camera JPEG: the portrait stretched with a little grain, so the file has the
// detail and the size of a phone's photo.
std::string cameraJpeg() {
    static const std::string path = [] {
        const RgbaImage& small = portrait();
        if (small.width == 0) return std::string();
        RgbaImage big(4000, 3000);
        for (int y = 0; y < 3000; ++y) {
            uint8_t* row = big.row(y);
            const uint8_t* src = small.row(std::min(small.height - 1, y * small.height / 3000));
            for (int x = 0; x < 4000; ++x) {
                // The portrait in the middle 3000 columns, its edge colour repeated at the sides.
                const int sx = std::clamp((x - 500) * small.width / 3000, 0, small.width - 1);
                const int grain = static_cast<int>((static_cast<unsigned>(x * 2654435761u ^ y * 40503u) >> 28)) - 8;
                for (int c = 0; c < 3; ++c) row[4 * x + c] = static_cast<uint8_t>(std::clamp(src[4 * sx + c] + grain, 0, 255));
                row[4 * x + 3] = 255;
            }
        }
        Result<std::vector<uint8_t>> jpeg = encodeJpeg(big, 90);
        const std::string out = (std::filesystem::temp_directory_path() / "gramzel-bench-12mp.jpg").string();
        if (!jpeg || !writeFileAtomically(out, *jpeg)) return std::string();
        return out;
    }();
    return path;
}

void BM_CutoutCommand12MP(benchmark::State& state) {
    const std::string photo = cameraJpeg();
    if (photo.empty()) {
        state.SkipWithError("no camera JPEG");
        return;
    }
    const std::string out = (std::filesystem::temp_directory_path() / "gramzel-bench-12mp-cut.png").string();
    std::streambuf* quiet = std::cout.rdbuf(nullptr);
    for (auto _ : state) {
        if (runCutoutCommand({photo, "-o", out}) != 0) {
            std::cout.rdbuf(quiet);
            state.SkipWithError("gramzel cutout failed");
            return;
        }
    }
    std::cout.rdbuf(quiet);
    std::error_code ec;
    state.counters["png_MB"] = static_cast<double>(std::filesystem::file_size(out, ec)) / 1e6;
    std::filesystem::remove(out, ec);
}
BENCHMARK(BM_CutoutCommand12MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace gz
