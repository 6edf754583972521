// The cut-out's hot paths on 1024-pixel pictures: the cut, an eraser dab and a whole eraser frame,
// a mask dab and the merge of photo and mask.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "BenchApp.h"
#include "app/Registration.h"
#include "cutout/CropPolygon.h"
#include "cutout/ImageCrop.h"
#include "cutout/ShadowCrop.h"
#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/io/Assets.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Services.h"
#include "store/Manager.h"

#ifndef GRAMZEL_SOURCE_DIR
#define GRAMZEL_SOURCE_DIR ""
#endif

namespace gz {
namespace {

Ref<Picture> photo(int w, int h, PixelFormat format = PixelFormat::RGBA8) {
    Ref<Picture> p = Picture::create(w, h, format);
    auto& px = p->rawMutable();
    const size_t bpp = static_cast<size_t>(p->bytesPerPixel());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* c = px.data() + (static_cast<size_t>(y) * w + x) * bpp;
            c[0] = static_cast<uint8_t>(x * 255 / w);
            c[1] = static_cast<uint8_t>(y * 255 / h);
            c[2] = static_cast<uint8_t>((x ^ y) & 255);
            if (bpp == 4) c[3] = 255;
        }
    p->apply();
    return p;
}

// A dab centre that walks over the picture like a finger, one step per call.
struct Stroke {
    int size;
    int step = 0;
    std::pair<int, int> next() {
        ++step;
        const int x = (step * 7) % size, y = (step * 3 + (step / 150) * 41) % size;
        return {x, y};
    }
};

void BM_CutOut1024(benchmark::State& state) {
    // The framing screen hands over an RGB picture; the frame covers all of it.
    Ref<Picture> source = photo(1024, 1024, PixelFormat::RGB8);
    for (auto _ : state) {
        Ref<Picture> cut = CropPolygon::cut(*source, 1.0f, 1.0f, 0.0f, 0.0f);
        benchmark::DoNotOptimize(cut->raw().data());
        cut->destroy();
    }
    source->destroy();
}
BENCHMARK(BM_CutOut1024)->Unit(benchmark::kMillisecond);

// What any new 1024 x 1024 picture costs before a single pixel is copied into it: the zeroed
// store, the premultiplied copy of apply(), and the first touch of their pages.
void BM_NewPicture1024Baseline(benchmark::State& state) {
    for (auto _ : state) {
        Ref<Picture> p = Picture::create(1024, 1024);
        p->apply();
        benchmark::DoNotOptimize(p->raw().data());
        p->destroy();
    }
}
BENCHMARK(BM_NewPicture1024Baseline)->Unit(benchmark::kMillisecond);

void BM_EraserDab1024(benchmark::State& state) {
    registerAllTypes();
    Log::setQuiet(true);
    Engine engine;
    Ref<Picture> picture = photo(1024, 1024);
    Node* n = engine.scene().createNode("Picture");
    n->add<SpriteRenderer>()->setSprite(Sprite::whole(picture));
    auto* brush = n->add<ImageCrop>();
    brush->getDataFromSprite();
    brush->diameter = 50;
    Stroke stroke{1024};
    for (auto _ : state) {
        const auto [x, y] = stroke.next();
        // Erase and restore by turns, so every dab changes pixels.
        brush->opacity = (stroke.step / 200) % 2 ? 1.0f : 0.0f;
        brush->dab(x, y);
    }
    benchmark::DoNotOptimize(picture->premultiplied().data());
    Resources::destroyAll();
}
BENCHMARK(BM_EraserDab1024)->Unit(benchmark::kMicrosecond);

// The eraser screen as the app shows it, on a 1024 x 1024 cut in the store.
struct EraserScreen : BenchApp {
    EraserScreen() : BenchApp(540, 960) {
        store().setBasePixels(photo(1024, 1024));
        load("Eraser", 3);
    }
    ImageCrop* brush() const {
        Node* n = engine->scene().find("Work/Picture");
        return n ? n->get<ImageCrop>() : nullptr;
    }
};

void BM_EraserStrokeFrame(benchmark::State& state) {
    EraserScreen screen;
    ImageCrop* brush = screen.brush();
    if (!brush || !brush->enabled()) {
        state.SkipWithError("the eraser screen did not load its cut");
        return;
    }
    Stroke stroke{1024};
    for (auto _ : state) {
        const auto [x, y] = stroke.next();
        brush->opacity = (stroke.step / 200) % 2 ? 1.0f : 0.0f;
        brush->dab(x, y);
        screen.engine->frame(InputState{});
    }
}
BENCHMARK(BM_EraserStrokeFrame)->Unit(benchmark::kMillisecond);

void BM_MaskDab(benchmark::State& state) {
    registerAllTypes();
    Log::setQuiet(true);
    Engine engine;
    Node* cam = engine.scene().createNode("Main Camera");
    cam->transform.setLocalPosition({0, 0, -10});
    cam->add<Camera>();
    Node* n = engine.scene().createNode("MaskBrush");
    auto* brush = n->add<ShadowCrop>();
    brush->source = photo(1000, 1000);
    brush->brushSprite = engine.scene().createNode("Cursor");
    engine.frame(InputState{});
    if (!brush->transparent) {
        state.SkipWithError("no mask");
        return;
    }
    brush->diameter = 60;
    Stroke stroke{brush->transparent->width()};
    for (auto _ : state) {
        const auto [x, y] = stroke.next();
        brush->rubber = (stroke.step / 100) % 2 != 0;
        brush->brush(x, y);
    }
    state.counters["maskSide"] = brush->transparent->width();
    Resources::destroyAll();
}
BENCHMARK(BM_MaskDab)->Unit(benchmark::kMicrosecond);

void BM_MaskMerge1024(benchmark::State& state) {
    Ref<Picture> source = photo(1024, 1024);
    const Vec2 side = ShadowCrop::maskSize(1024, 1024);
    Ref<Picture> mask = photo(static_cast<int>(side.x), static_cast<int>(side.y));
    for (auto _ : state) {
        Ref<Picture> merged = ShadowCrop::merge(*source, *mask);
        benchmark::DoNotOptimize(merged->raw().data());
        merged->destroy();
    }
    source->destroy();
    mask->destroy();
}
BENCHMARK(BM_MaskMerge1024)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gz
