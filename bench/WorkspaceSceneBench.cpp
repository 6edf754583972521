// The real workspace scene as the user sees it mid-edit: the cut-out in Overlay over the template,
// 20 stickers, 5 texts, one sticker selected with its handles and outline, rendered by 2 workers.
// And the rotation routine on a 1024 x 768 picture.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "BenchApp.h"
#include "app/App.h"
#include "app/Registration.h"
#include "cutout/SpecialFilters.h"
#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/io/Assets.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextInput.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Services.h"
#include "platform/shell/HeadlessShell.h"
#include "store/Manager.h"
#include "workspace/ItemContainer.h"
#include "workspace/StickerItem.h"
#include "workspace/UsgPhotoItem.h"

namespace gz {
namespace {

Ref<Picture> speckle(int w, int h, uint32_t seed, bool oval) {
    Ref<Picture> p = Picture::create(w, h);
    auto& px = p->rawMutable();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            uint8_t* c = px.data() + (static_cast<size_t>(y) * w + x) * 4;
            c[0] = static_cast<uint8_t>(120 + (seed >> 27));
            c[1] = static_cast<uint8_t>(x * 200 / w);
            c[2] = static_cast<uint8_t>(y * 200 / h);
            const float dx = static_cast<float>(x) / w - 0.5f, dy = static_cast<float>(y) / h - 0.5f;
            c[3] = !oval || dx * dx + dy * dy < 0.22f ? 255 : 0;
        }
    p->apply();
    return p;
}

struct WorkspaceScene : BenchApp {
    WorkspaceScene(int width, int height) : BenchApp(width, height) {
        Manager& store = this->store();
        // A seen hint stays away, as on every visit after the first.
        store.popUpData.popUpAddObjectComplete = true;
        store.setUsgImageTexture(speckle(1024, 1024, 7, true));
        store.getUsgItemData()->filter = "4";  // the Scan look, as a new project starts
        for (int i = 0; i < 20; ++i) {
            Ref<Picture> p = speckle(256, 256, 100 + i, true);
            StickerItemRecord r = store.addStickerItem(i % 3 ? "bench_00_0" : "bench_00_1", Sprite::whole(p), p, false);
            r->position = {-2.0f + (i % 5) * 1.0f, -1.8f + (i / 5) * 1.2f, -0.01f - i * 0.002f};
            r->rotation = Quat::fromAngleZ(i * 23.0f);
            r->scale = {0.5f, 0.5f, 1};
            r->color = {0.9f, 0.3f, 0.5f, 1};
        }
        load("Workspace", 3);
        auto* items = engine->scene().find("Items")->get<ItemContainer>();
        for (int i = 0; i < 5; ++i) {
            items->addTextItem();
            shell->type("Hello, little one " + std::to_string(i));
            shell->step();
            WorkspaceItem* t = items->selectedItem();
            t->node()->transform.setLocalPosition({-0.5f, 2.5f - i * 0.9f, -0.2f});
        }
        items->unselectAllItem();
        // One sticker selected: handles and the orange outline are drawn too.
        selected = engine->scene().find("Items")->getInChildren<StickerItem>();
        selected->setMouseDown();
        shell->step(2);
    }
    StickerItem* selected = nullptr;
};

void BM_WorkspaceSceneFrame(benchmark::State& state) {
    WorkspaceScene ws(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // The selected sticker follows a finger, so every frame is drawn anew.
    Transform& t = ws.selected->transform();
    const Vec3 start = t.localPosition();
    int i = 0;
    for (auto _ : state) {
        t.setLocalPosition(start + Vec3{0.01f * static_cast<float>(++i % 20), 0, 0});
        ws.shell->step();
    }
    state.counters["drawn"] = static_cast<double>(ws.renderer->framesDrawn());
}
// The desktop window's default size, and the phone's.
BENCHMARK(BM_WorkspaceSceneFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RotatePicture1024(benchmark::State& state) {
    Ref<Picture> photo = speckle(1024, 768, 3, true);
    float angle = 10;
    for (auto _ : state) {
        Ref<Picture> turned = SpecialFilters::rotate(*photo, angle);
        benchmark::DoNotOptimize(turned->raw().data());
        turned->destroy();
        angle += 7;
    }
}
BENCHMARK(BM_RotatePicture1024)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gz
