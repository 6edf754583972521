// The project on disk and the undo history: saving a project of the size users make (a 1024 px
// cut-out with its eraser alpha, the mask, the photo, 20 items) and taking an eraser stroke back.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "BenchApp.h"
#include "cutout/ImageCrop.h"
#include "cutout/ShadowCrop.h"
#include "platform/io/Assets.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "store/Manager.h"
#include "store/SharedManager.h"
#include "store/ProjectFile.h"

namespace gz {
namespace {

// CPU seconds of the calling thread: the main thread's own cost, whatever else the machine runs.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Ref<Picture> samplePicture(const char* path) {
    std::string why;
    Ref<Sprite> sprite(dynamic_cast<Sprite*>(Assets::load(path, typeid(Sprite), why)));
    return sprite ? sprite->picture() : Ref<Picture>();
}

// A copy the project owns, as the cut-out screens make them.
Ref<Picture> copyOf(const Picture& p) {
    Ref<Picture> c = Picture::create(p.width(), p.height(), p.format());
    c->rawMutable() = p.raw();
    c->apply();
    return c;
}

// The cat cut out whole, its border rubbed soft the way the eraser leaves it.
Ref<Picture> rubbedCutOut(const Picture& photo) {
    Ref<Picture> cut = copyOf(photo);
    const int w = cut->width(), h = cut->height();
    for (int y = 0; y < h; ++y) {
        uint8_t* row = cut->rowMutable(y).data();
        for (int x = 0; x < w; ++x) {
            const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            row[x * 4 + 3] = static_cast<uint8_t>(std::min(255, edge * 3));
        }
    }
    cut->apply();
    return cut;
}

struct ProjectOfTwentyItems : BenchApp {
    ProjectOfTwentyItems() : BenchApp(540, 960) {
        Manager& m = store();
        Ref<Picture> cat = samplePicture("samples/cat.png");
        Ref<Picture> teddy = samplePicture("samples/teddy.png");
        if (!cat || !teddy) return;
        m.setCameraCaptureTexture(copyOf(*cat));
        m.framingPhoto = copyOf(*teddy);
        m.setBasePixels(rubbedCutOut(*cat));
        m.setUsgImageTexture(rubbedCutOut(*cat));
        const Vec2 ms = ShadowCrop::maskSize(1024, 1024);
        Ref<Picture> mask = Picture::create(static_cast<int>(ms.x), static_cast<int>(ms.y));
        for (size_t i = 0; i < mask->raw().size(); i += 4) {
            mask->rawMutable()[i] = 255;
            mask->rawMutable()[i + 3] = static_cast<uint8_t>((i / 4) % 97 < 40 ? 200 : 3);
        }
        mask->apply();
        m.setShadowMaskPixels(mask);
        const char* stickers[] = {"stickers/bow_00_0.png", "stickers/bubble_00_1.png", "stickers/boy_en_0.png"};
        for (int i = 0; i < 10; ++i) {
            Ref<Picture> p = samplePicture(stickers[i % 3]);
            StickerItemRecord r = m.addStickerItem(stickers[i % 3], p ? Sprite::whole(p) : nullptr, p, i % 3 == 1);
            r->position = {0.1f * i, -0.2f * i, -0.01f * i};
        }
        for (int i = 0; i < 10; ++i) {
            auto t = std::make_shared<TextItemData>();
            t->name = "TextItem" + std::to_string(i + 1);
            t->text = "Hello, little one " + std::to_string(i);
            t->scale = {1, 1, 1};
            m.setTextItemData(t->name, t);
        }
        ready = true;
    }
    bool ready = false;
};

// The whole save of a project no file holds yet (every picture encoded): what the writer thread
// does, timed; the main thread's snapshot is the counter "main_ms".
void BM_ProjectSave(benchmark::State& state) {
    ProjectOfTwentyItems app;
    if (!app.ready) {
        state.SkipWithError("the sample pictures are missing");
        return;
    }
    Manager& m = app.store();
    const std::string path = ProjectStore::filePath();
    double mainSeconds = 0, mainCpuSeconds = 0, encodeSeconds = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh store of PNGs each time: nothing is reused from the last file.
        ProjectStore fresh;
        const auto start = std::chrono::steady_clock::now();
        const double cpu = threadSeconds();
        ProjectSnapshot snapshot = fresh.snapshot(m);
        mainCpuSeconds += threadSeconds() - cpu;
        mainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
        const auto encodeStart = std::chrono::steady_clock::now();
        std::vector<uint8_t> file = ProjectFile::build(snapshot);
        const auto writeStart = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(writeFileAtomically(path, file).ok());
        encodeSeconds += std::chrono::duration<double>(writeStart - encodeStart).count();
        bytes = file.size();
    }
    state.counters["main_ms"] = benchmark::Counter(mainSeconds * 1000 / static_cast<double>(state.iterations()));
    state.counters["main_cpu_ms"] =
        benchmark::Counter(mainCpuSeconds * 1000 / static_cast<double>(state.iterations()));
    state.counters["encode_ms"] = benchmark::Counter(encodeSeconds * 1000 / static_cast<double>(state.iterations()));
    state.counters["file_kb"] = benchmark::Counter(static_cast<double>(bytes) / 1024);
}
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save after one eraser stroke (60 px across the cut-out), as it happens while a user works:
// the snapshot copies only the strips of rows the stroke touched, the writer encodes only those.
void BM_ProjectSaveAfterStroke(benchmark::State& state) {
    ProjectOfTwentyItems app;
    if (!app.ready) {
        state.SkipWithError("the sample pictures are missing");
        return;
    }
    Manager& m = app.store();
    m.project.enabled = true;
    m.project.saveNow(m, true);
    Node* n = app.engine->scene().createNode("Picture");
    n->add<SpriteRenderer>()->setSprite(Sprite::whole(m.basePixels));
    auto* brush = n->add<ImageCrop>();
    brush->getDataFromSprite();
    brush->diameter = 60;
    double mainSeconds = 0, mainCpuSeconds = 0;
    int row = 0;
    for (auto _ : state) {
        state.PauseTiming();
        row = (row + 97) % 1024;
        for (int x = 0; x < 1024; x += 8) brush->dab(x, row);
        brush->endStroke();
        m.project.changed();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpu = threadSeconds();
        m.project.saveNow(m, false);
        mainCpuSeconds += threadSeconds() - cpu;
        mainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m.project.writer().flush();
    }
    state.counters["main_ms"] = benchmark::Counter(mainSeconds * 1000 / static_cast<double>(state.iterations()));
    state.counters["main_cpu_ms"] =
        benchmark::Counter(mainCpuSeconds * 1000 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ProjectSaveAfterStroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// One eraser stroke across a 1024 px cut-out recorded and then taken back and forth: closing the
// stroke into its step, undo and redo (the dabs themselves are not timed).
void BM_UndoEraserStroke1024(benchmark::State& state) {
    ProjectOfTwentyItems app;
    if (!app.ready) {
        state.SkipWithError("the sample pictures are missing");
        return;
    }
    Manager& m = app.store();
    Node* n = app.engine->scene().createNode("Picture");
    n->add<SpriteRenderer>()->setSprite(Sprite::whole(m.basePixels));
    auto* facade = n->add<SharedManager>();
    facade->manager = &m;
    auto* brush = n->add<ImageCrop>();
    brush->sharedManager = facade;
    brush->getDataFromSprite();
    brush->diameter = 60;
    int row = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Left to right across the picture, a new row each time.
        row = (row + 97) % 1024;
        for (int x = 0; x < 1024; x += 8) brush->dab(x, row);
        state.ResumeTiming();
        brush->endStroke();
        m.undo();
        m.redo();
    }
    state.counters["steps"] = benchmark::Counter(static_cast<double>(m.history.steps()));
    state.counters["history_mb"] = benchmark::Counter(static_cast<double>(m.history.bytes()) / (1 << 20));
}
BENCHMARK(BM_UndoEraserStroke1024)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gz
