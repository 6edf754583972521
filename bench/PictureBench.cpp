// Picture edits at the sizes the editing screens meet: a brush dab and its apply.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/render/Picture.h"

namespace gz {
namespace {

constexpr int kSide = 2048, kDab = 50;

// A 50 px round dab that fades the alpha towards its centre, written through the row view, at a
// place that moves from one call to the next.
PixelRect dab(Picture& p, int step) {
    const PixelRect rect{300 + (step * 37) % 1500, 400 + (step * 53) % 1500, kDab, kDab};
    constexpr int r2 = kDab * kDab / 4;
    for (int y = rect.y; y < rect.yMax(); ++y) {
        uint8_t* row = p.rowMutable(y).data();
        const int dy = y - rect.y - kDab / 2;
        for (int x = rect.x; x < rect.xMax(); ++x) {
            const int dx = x - rect.x - kDab / 2, d2 = dx * dx + dy * dy;
            if (d2 < r2) row[x * 4 + 3] = uint8_t(row[x * 4 + 3] * d2 / r2);
        }
    }
    return rect;
}

Ref<Picture> cutOut() {
    Ref<Picture> p = Picture::create(kSide, kSide);
    std::memset(p->rawMutable().data(), 0xc0, p->raw().size());
    p->apply();
    return p;
}

// The dab made visible with apply(rect), as the eraser does on a full-size cut-out.
void BM_PictureApplyRect2048(benchmark::State& state) {
    Ref<Picture> p = cutOut();
    int step = 0;
    for (auto _ : state) {
        p->apply(dab(*p, step++));
        benchmark::DoNotOptimize(p->premultiplied().data());
    }
    Resources::destroyAll();
}
BENCHMARK(BM_PictureApplyRect2048)->Unit(benchmark::kMicrosecond);

// The same dab made visible by a whole-picture apply.
void BM_PictureApplyWhole2048(benchmark::State& state) {
    Ref<Picture> p = cutOut();
    int step = 0;
    for (auto _ : state) {
        dab(*p, step++);
        p->apply();
        benchmark::DoNotOptimize(p->premultiplied().data());
    }
    Resources::destroyAll();
}
BENCHMARK(BM_PictureApplyWhole2048)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gz
