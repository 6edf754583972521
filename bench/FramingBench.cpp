// The framing screen's hot paths at 1080 x 1920: repainting the veil after a ratio change, cropping
// a 1024 x 768 photo, and a whole frame of the real framing scene while the photo is dragged.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/App.h"
#include "app/Registration.h"
#include "framing/AdjustFrame.h"
#include "framing/SquareAlpha.h"
#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/io/Assets.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Services.h"
#include "platform/shell/HeadlessShell.h"
#include "store/Manager.h"

namespace gz {
namespace {

constexpr int kW = 1080, kH = 1920;

Ref<Picture> photoPicture(int w, int h) {
    Ref<Picture> p = Picture::create(w, h);
    auto& px = p->rawMutable();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* c = px.data() + (static_cast<size_t>(y) * w + x) * 4;
            // Red grows with x and green with y: for a width of 1024 the last column gets 1023 *
            // 255 / 1024 = 254.
            c[0] = static_cast<uint8_t>(x * 255 / w), c[1] = static_cast<uint8_t>(y * 255 / h);
            c[2] = static_cast<uint8_t>((x ^ y) & 0xff), c[3] = 255;
        }
    // Must follow the last write to the pixels, because it makes the premultiplied copy from them.
    p->apply();
    return p;
}

// A camera, a photo and a frame built in code, as the framing screen has them.
struct FrameRig {
    // Initialised as a member, so the engine exists before the constructor body registers the
    // types. It needs no scene folder, as every node is made in code.
    Engine engine{EngineOptions{kW, kH, 1.0 / 60, {}}};
    SpriteRenderer* photo = nullptr;
    AdjustFrame* frame = nullptr;
    SquareAlpha* veil = nullptr;

    FrameRig(const Ref<Picture>& picture, float photoWidth, float s, AdjustType type = AdjustType::a1t1) {
        registerAllTypes();
        Log::setQuiet(true);
        Node* cam = engine.scene().createNode("Main Camera");
        cam->transform.setLocalPosition({0, 0, -10});
        // A half height of 5 shows 10 units, which at 1080 x 1920 is 5.625 units across.
        cam->add<Camera>()->orthographicSize = 5;
        Node* p = engine.scene().createNode("Photo");
        photo = p->add<SpriteRenderer>();
        photo->setSprite(Sprite::whole(picture));
        // The sprite has 100 pixels to the unit, so a picture of 1024 pixels is 10.24 units wide;
        // a photoWidth of 5.625 then needs a scale of about 0.549.
        const float k = photoWidth / (static_cast<float>(picture->width()) / 100.0f);
        p->transform.setLocalScale({k, k, 1});
        Node* f = engine.scene().createNode("Frame");
        frame = f->add<AdjustFrame>();
        frame->adjustImage = photo;
        frame->adjustType = type;
        frame->frameSize = {s, 5};
        veil = engine.scene().createNode("Veil")->add<SquareAlpha>();
        // Veil and frame point at each other; both links are set before the first frame below
        // runs.
        veil->frame = frame;
        veil->cropImage = f;
        veil->totalOpacity = 0.66f;
        veil->squareOpacity = 0;
        frame->squareAlpha = veil;
        engine.frame(InputState{});
    }
};

void BM_SquareAlphaRepaint1080x1920(benchmark::State& state) {
    FrameRig rig(photoPicture(1024, 768), 5.625f, 2.2f);
    int i = 0;
    for (auto _ : state) {
        // A different ratio each time, so every update repaints.
        rig.frame->adjustType = static_cast<AdjustType>(i++ % 9);
        // The type doubles as the index into the ratio table, so the table must cover 0 to 8 in
        // the order of the enum. Type and adjust value are separate fields and are changed
        // together.
        rig.frame->adjust = adjustRatios()[static_cast<size_t>(rig.frame->adjustType)].adjust;
        // Called directly rather than through a frame, so the loop leaves out the rest of the
        // engine's work.
        rig.veil->update();
        benchmark::DoNotOptimize(rig.veil->getRenderer()->sprite->picture()->premultiplied().data());
    }
}
BENCHMARK(BM_SquareAlphaRepaint1080x1920)->Unit(benchmark::kMillisecond)->UseRealTime();

// At 7.2 units wide the photo is 7.2 x 768 / 1024 = 5.4 high, which is the 4:3 shape of the frame.
void BM_AdjustCrop1024(benchmark::State& state) {
    // The photo exactly covers the 4:3 frame, so the crop is the whole photo.
    FrameRig rig(photoPicture(1024, 768), 7.2f, 3.6f, AdjustType::a4t3);
    int width = 0, height = 0;
    // The listener has to destroy the crop after reading its size, or every round would leave a
    // picture behind.
    rig.frame->cropCompleteEvent.listeners.push_back([&](Ref<Picture> crop) {
        width = crop->width(), height = crop->height();
        crop->destroy();
    });
    for (auto _ : state) rig.frame->cropAndSetToDestination();
    state.counters["width"] = width;
    state.counters["height"] = height;
}
BENCHMARK(BM_AdjustCrop1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// The real framing scene with the sample photo, two render workers, the finger moving every frame.
void BM_FramingFrameDrag(benchmark::State& state) {
    registerAllTypes();
    Log::setQuiet(true);
    const auto dataDir = std::filesystem::temp_directory_path() / "gramzel-bench-framing";
    std::filesystem::create_directories(dataDir);
    Services::install(Services::makeTest(dataDir.string()));
    {
        EngineOptions o{kW, kH, 1.0 / 60, {AppOptions::defaultScenesDir()}};
        Engine engine(o);
        Renderer renderer(2);
        engine.renderStage = &renderer;
        createAppObjects();
        auto* store = static_cast<Manager*>(AppObjects::find("Manager"));
        // The store gets its photo before the scene is requested, so it is there when the framing
        // scene starts.
        store->setCameraCaptureTexture(photoPicture(1024, 768));
        HeadlessShell shell(engine);
        engine.scenes().requestLoad("Framing");
        // The load is only requested above; these frames carry it out before anything is tapped or
        // looked up.
        shell.step(3);
        shell.tap({540, 1880});  // closes the first-visit hints
        const Vec2 start{540, 1100};
        Node* photo = engine.scene().find("Photo");
        const Vec3 before = photo->transform.position();
        shell.press(start);
        // The press gets a frame of its own, so the drag has begun before the first timed move.
        shell.step();
        int i = 0;
        for (auto _ : state) {
            // Runs from 0 to 119/120 in 120 frames and then jumps back. The finger goes from 100
            // pixels left of the start to about 98 right of it, less than 2 pixels a frame except
            // at the jump.
            const float t = static_cast<float>(i++ % 120) / 120.0f;
            shell.moveTo(start + Vec2{200 * t - 100, 120 * t - 60});
            shell.step();
        }
        // Shows whether the drag reached the photo. It compares only the first and last positions,
        // so a run that ends in mid-sweep, where the finger's offset is 0, can give a small value
        // too.
        state.counters["moved"] = (photo->transform.position() - before).length();
        shell.release(start);
        shell.step();
        destroyAppObjects();
    }
    // The block above has ended, so shell, renderer and engine are gone before the services and
    // resources they use.
    Services::reset();
    Resources::destroyAll();
    std::filesystem::remove_all(dataDir);
}
BENCHMARK(BM_FramingFrameDrag)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace gz
