// The engine's hot paths: the frame loop, scene loading and copying a node tree.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/Registration.h"
#include "platform/core/Log.h"
#include "platform/input/BoxCollider.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/core/Resource.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/SceneManager.h"

namespace gz {
namespace {

// A component with per-frame upkeep that finds nothing to do, as most of the app's do.
class Idle : public Component {
public:
    float value = 0;
    // Not described to the registry, so a scene file can set value but not this field. Both start
    // at 0, so in the frame loop onFrame() returns at its first test; a component loaded with
    // value 3 would copy it once and then be idle.
    float previous = 0;
    static void describe(TypeInfo<Idle>& t) { t.field("value", &Idle::value); }
    void onFrame() override {
        if (value == previous) return;
        previous = value;
    }
};

// BenchIdle is the name the generated scene uses for Idle, so the type must be registered before
// that scene is loaded.
void setUp() {
    registerAllTypes();
    TypeRegistry::global().add<Idle, Component>("BenchIdle");
    Log::setQuiet(true);
}

void BM_FrameLoop2000Nodes(benchmark::State& state) {
    setUp();
    Engine engine;
    Node* cam = engine.scene().createNode("Main Camera");
    cam->add<Camera>();
    // 2,000 nodes in a tree of depth 3 (20 roots x 10 x 10), three idle components each.
    int made = 0;
    for (int r = 0; r < 20; ++r) {
        Node* root = engine.scene().createNode("Root");
        for (int i = 0; i < 10; ++i) {
            Node* mid = root->createChild("Mid");
            for (int j = 0; j < 9; ++j) mid->createChild("Leaf");
        }
        std::vector<Node*> all;
        std::function<void(Node*)> walk = [&](Node* n) {
            all.push_back(n);
            for (auto& c : n->children()) walk(c.get());
        };
        walk(root);
        for (Node* n : all) {
            for (int k = 0; k < 3; ++k) n->add<Idle>();
            // Each root brings 1 + 10 + 10 x 9 = 101 nodes, so the counter ends at 2,020, with
            // 6,060 idle components; the camera node is not counted.
            ++made;
        }
    }
    InputState input;
    // One frame outside the timing takes the work that only a first frame has, so the loop
    // measures the steady state.
    engine.frame(input);
    for (auto _ : state) engine.frame(input);
    state.counters["nodes"] = made;
}
BENCHMARK(BM_FrameLoop2000Nodes)->Unit(benchmark::kMicrosecond);

// Each of the 100 groups holds 9 items, which makes 100 + 900 = 1,000 nodes and 2,700 components.
// Commas go before every entry but the first, since JSON allows none after the last.
std::string sceneWith1000Nodes() {
    std::ostringstream s;
    s << R"({ "scene": "bench", "camera": { "orthographicSize": 5 }, "nodes": [)";
    for (int r = 0; r < 100; ++r) {
        if (r) s << ",";
        s << R"({ "name": "Group)" << r << R"(", "position": [0, )" << r * 0.1 << R"(, 0], "children": [)";
        for (int i = 0; i < 9; ++i) {
            if (i) s << ",";
            s << R"({ "name": "Item)" << i << R"(", "position": [)" << i * 0.5 << R"(, 0, -0.01], "scale": [0.5, 0.5, 1],
                      "components": [ { "type": "SpriteRenderer", "sprite": "ui/white.png", "color": [1, 0.5, 0.2, 1] },
                                      { "type": "BoxCollider", "size": [1, 1] },
                                      { "type": "BenchIdle", "value": 3 } ] })";
        }
        s << "] }";
    }
    s << "] }";
    return s.str();
}

void BM_LoadScene1000Nodes(benchmark::State& state) {
    setUp();
    auto dir = std::filesystem::temp_directory_path() / "gramzel-bench-scenes";
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the engine looks for the scene.
    std::ofstream(dir / "bench.json") << sceneWith1000Nodes();
    EngineOptions o;
    o.sceneDirs = {dir.string()};
    Engine engine(o);
    // One engine serves all rounds, so from the second on a load also meets the scene left by the
    // round before.
    for (auto _ : state) engine.scenes().loadNow("bench");
    state.counters["roots"] = static_cast<double>(engine.scene().roots().size());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene1000Nodes)->Unit(benchmark::kMillisecond);

// One template, 7 rows and 7 x 6 cells make 50 nodes, with 50 sprite renderers and 42 colliders
// between them.
void BM_CopyTemplate50Nodes(benchmark::State& state) {
    setUp();
    Engine engine;
    Node* tmpl = engine.scene().createNode("Template");
    tmpl->add<SpriteRenderer>();
    for (int i = 0; i < 7; ++i) {
        Node* row = tmpl->createChild("Row");
        row->add<SpriteRenderer>();
        for (int j = 0; j < 6; ++j) {
            Node* cell = row->createChild("Cell");
            cell->add<SpriteRenderer>()->setColor(Color(1, 0, 0, 1));
            cell->add<BoxCollider>();
        }
    }
    tmpl->setActive(false);
    for (auto _ : state) {
        Node* copy = instantiate(*tmpl, nullptr);
        benchmark::DoNotOptimize(copy);
        // The teardown sits inside the timed loop, so the result is the cost of a copy and its
        // removal together.
        copy->destroy();
        // What the end of a frame does: the copy's memory and its renderers' materials go.
        engine.scene().reclaimDestroyed();
        Resources::reclaimDestroyed();
    }
    Resources::destroyAll();
}
BENCHMARK(BM_CopyTemplate50Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gz
