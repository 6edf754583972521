// The scan look of a fresh cut-out, as the export and the render command meet it.
#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchApp.h"
#include "platform/io/Assets.h"
#include "platform/render/ScanLook.h"
#include "platform/render/WorkerPool.h"

namespace gz {
namespace {

// A photo-like cut-out: smooth shading with fine detail, opaque, the eraser's soft border.
std::vector<uint32_t> cutOut(int w, int h) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = float(x) / float(w), v = float(y) / float(h);
            const float edge = std::min({u, 1 - u, v, 1 - v}) * 8;
            const uint32_t a = uint32_t(255 * std::min(1.0f, edge));
            auto ch = [&](float f) { return uint32_t((0.5f + 0.4f * std::sin(f)) * float(a)); };
            px[size_t(y) * w + x] =
                a << 24 | ch(u * 9 + v * 3) << 16 | ch(u * 5 - v * 7 + float(x % 7)) << 8 | ch(v * 11 + float(y % 5));
        }
    return px;
}

// A 1024 x 768 cut-out scanned into a template shown at 1620 x 2160 (the saved picture's size),
// spanning 62 % of its width as the render command places it: its tones and border prepared,
// then its layer sampled, softened and toned. Two workers, as a phone runs the renderer.
void BM_ScanLook1024(benchmark::State& state) {
    BenchApp app(1080, 1920);
    auto look = ScanLook::forFile(Assets::find("templates/usg_warm.png"));
    if (!look) {
        state.SkipWithError("no scan look beside templates/usg_warm.png");
        return;
    }
    const int w = 1024, h = 768, bw = 1620, bh = 2160;
    const std::vector<uint32_t> photo = cutOut(w, h);
    const float scale = float(bw) * 0.62f / float(w);
    const Affine2 toBackdrop{
        scale, 0, 0, scale, (float(bw) - float(w) * scale) * 0.5f, float(bh) * 0.43f - float(h) * scale * 0.5f};
    WorkerPool pool(2);
    scan::PreparedPhoto prepared;
    scan::Layer layer;
    for (auto _ : state) {
        scan::prepare(photo.data(), w, h, prepared, &pool);
        scan::render(prepared, toBackdrop, bw, bh, *look, layer, &pool);
        benchmark::DoNotOptimize(layer.pixels.data());
    }
    state.counters["layer_px"] = double(layer.pixels.size());
}
BENCHMARK(BM_ScanLook1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace gz
