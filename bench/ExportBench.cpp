// The export: the composition rendered at 1.5 times a 1080 x 1920 screen, clipped to the template,
// encoded and written; and the software compositor laying a 1024-pixel photo on the template.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "app/Registration.h"
#include "cutout/SpecialFilters.h"
#include "export/CatchImageFromScreenAndShare.h"
#include "export/SaveProjectAsPng.h"
#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/io/Assets.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextLabel.h"
#include "platform/render/LayoutRect.h"
#include "platform/scene/Engine.h"
#include "platform/services/Services.h"

namespace gz {
namespace {

// The workspace at its export: template, the photo blended in Screen mode, one text; test services
// in a scratch directory that goes with it.
class ExportScene {
public:
    ExportScene() {
        registerAllTypes();
        Log::setQuiet(true);
        dir_ = (std::filesystem::temp_directory_path() / "gramzel-bench-XXXXXX").string();
        if (!::mkdtemp(dir_.data())) dir_ = "/tmp";
        Services::install(Services::makeTest(dir_));
        EngineOptions eo;
        eo.screenWidth = 1080;
        eo.screenHeight = 1920;
        engine = std::make_unique<Engine>(eo);
        renderer = std::make_unique<Renderer>(2);
        engine->renderStage = renderer.get();

        std::string why;
        Ref<Sprite> templ(dynamic_cast<Sprite*>(Assets::load("templates/usg_warm.png", typeid(Sprite), why)));
        Ref<Sprite> cat(dynamic_cast<Sprite*>(Assets::load("samples/cat.png", typeid(Sprite), why)));
        Node* cam = engine->scene().createNode("Main Camera");
        cam->transform.setLocalPosition({0, 0, -10});
        auto* camera = cam->add<Camera>();

        Node* t = engine->scene().createNode("Template");
        // The camera stands at z = -10, and template, photo and text at 5, 4 and 3, so each lies
        // nearer to it than the one before.
        t->transform.setLocalPosition({0, 0, 5});
        background = t->add<SpriteRenderer>();
        background->setSprite(templ);
        // orthographicSize is half the visible height. The template's width times 1920 / 1080 is
        // the height at which it fills the screen from side to side: a template 5.4 units wide
        // would give 9.6, and so a size of 4.8.
        camera->orthographicSize = background->bounds().size.x * 1920.0f / 1080.0f * 0.5f;

        Node* p = engine->scene().createNode("Photo");
        p->transform.setLocalPosition({0, 0.4f, 4});
        p->transform.setLocalScale({0.6f, 0.6f, 1});
        photo = p->add<SpriteRenderer>();
        photo->setSprite(cat);
        photo->setAlpha(0.8f);
        filters = p->add<SpecialFilters>();
        filters->image = photo;
        filters->makeScan();  // as a new project starts

        Node* text = engine->scene().createNode("Text");
        text->transform.setLocalPosition({0, -2.5f, 3});
        // The text is laid out in larger units and scaled down: the width of 400 becomes 4 world
        // units, the font size of 40 becomes 0.4.
        text->transform.setLocalScale({0.01f, 0.01f, 1});
        text->add<LayoutRect>()->width = 400;
        auto* label = text->add<TextLabel>();
        label->text = "Hello, little one";
        label->fontSize = 40;

        exporter = engine->scene().createNode("Export")->add<CatchImageFromScreenAndShare>();
        exporter->backgroundImage = background;
        exporter->imageName = "composition.png";
        // Runs once all nodes and links are in place, so that first-frame work stays out of the
        // timed loops.
        engine->frame(InputState{});
    }
    // The order matters. The engine holds only a plain pointer to the renderer, so that is cleared
    // first and the engine goes before the renderer; services and resources follow when no scene
    // is left to use them.
    ~ExportScene() {
        engine->renderStage = nullptr;
        engine.reset();
        renderer.reset();
        Services::reset();
        Resources::destroyAll();
        Assets::clearCache();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::unique_ptr<Engine> engine;
    std::unique_ptr<Renderer> renderer;
    // This pointer and the three below lead to components in the engine's scene, so they are valid
    // only as long as the engine is.
    SpriteRenderer* background = nullptr;
    SpriteRenderer* photo = nullptr;
    SpecialFilters* filters = nullptr;
    CatchImageFromScreenAndShare* exporter = nullptr;

private:
    std::string dir_;
};

void BM_ExportComposition(benchmark::State& state) {
    ExportScene scene;
    for (auto _ : state) {
        scene.exporter->writeImage();
        // The test share service keeps a list of calls; clearing it every round stops it from
        // growing with the number of iterations.
        Services::recordingShare()->calls.clear();
    }
}
// The renderer has two workers, so CPU time is taken for the whole process, while wall time
// decides how many iterations run.
BENCHMARK(BM_ExportComposition)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_SoftwareComposite1024(benchmark::State& state) {
    ExportScene scene;
    auto* writer = scene.engine->scene().createNode("Writer")->add<SaveProjectAsPng>();
    writer->backgroundImage = scene.background;
    writer->itemImage = scene.photo;
    writer->specialFilters = scene.filters;
    // Replaces the filter the scene was built with. No frame runs after this, so the loop times
    // save() alone.
    scene.filters->filterType = SpecialFilters::FilterType::Multiply;
    for (auto _ : state) writer->save();
}
BENCHMARK(BM_SoftwareComposite1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace gz
