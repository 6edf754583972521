// Scene and prefab files: what a good file builds, and the exact error of each kind of fault.

#include <gtest/gtest.h>

#include "platform/scene/SceneManager.h"

#include <filesystem>
#include <fstream>

#include "platform/input/BoxCollider.h"
#include "platform/io/SceneWriter.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "support/EngineFixture.h"

namespace gz::test {
namespace {

// A component with a field of each kind the tests put in files: numbers, an enum, a colour, a
// list, references to a node, a component and an asset, and events without and with an argument.
// Its methods only record that they were called, so a test can check which calls an event made and
// in what order.
class Wired : public Component {
public:
    // The values have a gap on purpose of the check: Fast is 4 but second in the list, so reading
    // it by position instead of by value would show. They must match the pairs given to addEnum in
    // SetUp.
    enum class Mode { Off = 0, Fast = 4 };
    float speed = 1;
    int32_t count = 0;
    Mode mode = Mode::Off;
    Color tint;
    std::vector<Vec3> points;
    Ref<Node> other;
    Ref<SpriteRenderer> renderer;
    Ref<Sprite> sprite;
    BoundEvent clicked;
    Event<float> moved;
    // Not registered in describe, so no file can set it; only the methods below fill it.
    std::vector<std::string> calls;

    // The strings are the names that files use for fields and methods. A field or method left out
    // here is an unknown name to the loader, whatever the class itself has.
    static void describe(TypeInfo<Wired>& t) {
        t.field("speed", &Wired::speed)
            .field("count", &Wired::count)
            .field("mode", &Wired::mode)
            .field("tint", &Wired::tint)
            .field("points", &Wired::points)
            .field("other", &Wired::other)
            .field("renderer", &Wired::renderer)
            .field("sprite", &Wired::sprite)
            .field("clicked", &Wired::clicked)
            .field("moved", &Wired::moved)
            .method("hello", &Wired::hello)
            .method("say", &Wired::say)
            .method("setSpeed", &Wired::setSpeed);
    }
    void hello() { calls.push_back("hello"); }
    void say(std::string s) { calls.push_back("say " + s); }
    // Records the argument cut to a whole number and leaves the speed field alone: 7.0 becomes
    // "speed 7".
    void setSpeed(float s) { calls.push_back("speed " + std::to_string(static_cast<int>(s))); }
};

class SceneFiles : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        TypeRegistry::global().addEnum<Wired::Mode>({{"Off", 0}, {"Fast", 4}});
        // Files name the type "TestWired", not Wired. Both registrations are done before a test
        // loads anything, since the loader needs the type and the enum names to read the fields.
        TypeRegistry::global().add<Wired, Component>("TestWired");
    }
    std::string write(const std::string& name, const std::string& text) {
        std::string path = (dataDir / name).string();
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before the path is returned and read.
        std::ofstream(path) << text;
        return path;
    }
    std::vector<std::string> check(const std::string& text) {
        std::string file = write("case.json", text);
        // The file is checked against a scene of its own, so faulty nodes never reach the
        // fixture's scene.
        Scene scratch(*engine);
        SceneLoader loader;
        loader.check(file, scratch);
        std::vector<std::string> out;
        // Cuts the file name off at the first ": " and keeps the rest with its later colons:
        // "<path>/case.json: nodes[0].colour: unknown key" becomes "nodes[0].colour: unknown key".
        // This needs a data directory without ": " in its path.
        for (auto& e : loader.errors()) out.push_back(e.substr(e.find(": ") + 2));
        return out;
    }
};

}  // namespace

TEST_F(SceneFiles, BuildsNodesFieldsReferencesAndEvents) {
    loadScene("engine/wired");
    Node* a = scene().find("A");
    ASSERT_NE(a, nullptr);
    auto* w = a->get<Wired>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->speed, 2.5f);
    EXPECT_EQ(w->count, 3);
    EXPECT_EQ(w->mode, Wired::Mode::Fast);
    EXPECT_EQ(w->tint, Color(1, 0, 0, 1));  // written as 8-bit [255, 0, 0]
    ASSERT_EQ(w->points.size(), 2u);
    EXPECT_EQ(w->points[1], Vec3(3, 4, 0));
    EXPECT_EQ(w->other.get(), scene().find("B/Deep"));
    EXPECT_EQ(w->renderer.get(), scene().find("B")->get<SpriteRenderer>());
    EXPECT_FLOAT_EQ(a->transform.localRotation().angleZ(), 90);
    EXPECT_EQ(a->transform.localScale(), Vec3(2, 2, 2));

    w->clicked.invoke();
    // The event makes its calls in the order of the file. Its third call goes to another node and
    // so leaves no entry here.
    EXPECT_EQ(w->calls, (std::vector<std::string>{"hello", "say fixed"}));
    EXPECT_FALSE(scene().find("B/Deep")->activeSelf());  // Node.setActive with a fixed false
    // Empties the record so that the next check sees only the calls made by moved.
    w->calls.clear();
    w->moved.invoke(7.0f);  // a call without an argument passes the event's own on
    // The first call takes the event's 7; the second has a fixed argument of 1 in the file, which
    // wins over the event's value.
    EXPECT_EQ(w->calls, (std::vector<std::string>{"speed 7", "speed 1"}));
}

TEST_F(SceneFiles, PrefabInstanceOverridesAndRelativeReferences) {
    loadScene("engine/prefabs");
    Node* one = scene().find("One");
    Node* two = scene().find("Two");
    ASSERT_TRUE(one && two);
    auto* w1 = one->get<Wired>();
    auto* w2 = two->get<Wired>();
    // One and Two are instances of the same prefab, so comparing them shows that an override on
    // One stays with One.
    EXPECT_EQ(w1->speed, 9.0f);   // instance component merged into the prefab's
    EXPECT_EQ(w2->speed, 1.5f);   // the prefab's own value
    EXPECT_EQ(w1->count, 5);      // "set" on the root
    // A reference written inside the prefab is resolved from the root of each instance. Each
    // instance therefore finds its own Handle, though the scene holds two nodes of that name.
    EXPECT_EQ(w1->other.get(), one->findChild("Handle"));  // "@Handle" inside the prefab
    EXPECT_EQ(w2->other.get(), two->findChild("Handle"));
    EXPECT_EQ(one->findChild("Handle")->get<Wired>()->other.get(), two);  // "set" written in the scene
    EXPECT_EQ(one->transform.localPosition(), Vec3(-1, 0, 0));
    EXPECT_NE(one->findChild("Extra"), nullptr);  // instance children are appended
}

TEST_F(SceneFiles, EachFaultIsAnErrorWithFileAndPath) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each text holds a single fault, and the error starts with the path to it, counting nodes and
    // components from 0. Faults inside an event add the index of the call after the field's path,
    // as in "clicked: [0].arg". The colour cases turn on whether all components are whole: [255,
    // 0.5, 0] has a fraction, so it is read as floats and 255 is too large, while [256, 0, 0] is
    // read as bytes and only passes their limit.
    const Case cases[] = {
        {R"({"nodes": [ {"name": "A", "components": [ {"type": "Nope"} ]} ]})",
         "nodes[0].components[0].type: unknown type \"Nope\""},
        {R"({"nodes": [ {"name": "A", "components": [ {"type": "TestWired", "sped": 1} ]} ]})",
         "nodes[0].components[0].sped: unknown field \"sped\" of TestWired"},
        {R"({"nodes": [ {"name": "A", "components": [ {"type": "TestWired", "speed": "fast"} ]} ]})",
         "nodes[0].components[0].speed: expected a number, got a string"},
        {R"({"nodes": [ {"name": "A", "components": [ {"type": "TestWired", "count": 1.5} ]} ]})",
         "nodes[0].components[0].count: expected a 32-bit integer"},
        {R"({"nodes": [ {"name": "A", "components": [ {"type": "TestWired", "mode": "Slow"} ]} ]})",
         "nodes[0].components[0].mode: unknown enum value \"Slow\" (one of: Off, Fast)"},
        {R"({"nodes": [ {"name": "A", "components": [ {"type": "TestWired", "other": "@Missing"} ]} ]})",
         "nodes[0].components[0].other: no node at \"@Missing\""},
        {R"({"nodes": [ {"name": "A", "components": [ {"type": "TestWired", "renderer": "@A"} ]} ]})",
         "nodes[0].components[0].renderer: node \"@A\" has no SpriteRenderer"},
        {R"({"nodes": [ {"name": "A", "components": [ {"type": "TestWired", "other": "@B/X"} ]},
                        {"name": "B", "children": [ {"name": "X"}, {"name": "X"} ]} ]})",
         "nodes[0].components[0].other: duplicate name \"X\" on path \"@B/X\""},
        {R"({"nodes": [ {"name": "A", "components": [ {"type": "TestWired",
                          "clicked": [ {"call": "@A#TestWired.nothing"} ]} ]} ]})",
         "nodes[0].components[0].clicked: [0].call: unknown method \"nothing\" on TestWired"},
        {R"({"nodes": [ {"name": "A", "components": [ {"type": "TestWired",
                          "clicked": [ {"call": "@A#TestWired.say"} ]} ]} ]})",
         "nodes[0].components[0].clicked: [0]: method \"say\" needs an argument (\"arg\") and the event passes none"},
        {R"({"nodes": [ {"name": "A", "components": [ {"type": "TestWired",
                          "clicked": [ {"call": "@A#TestWired.setSpeed", "arg": "x"} ]} ]} ]})",
         "nodes[0].components[0].clicked: [0].arg: expected a number, got a string"},
        {R"({"nodes": [ {"name": "A", "components": [ {"type": "TestWired", "other": "asset:Nothing"} ]} ]})",
         "nodes[0].components[0].other: no app-wide object \"Nothing\""},
        {R"({"nodes": [ {"name": "A", "colour": 1} ]})", "nodes[0].colour: unknown key \"colour\""},
        {R"({"nodes": [ {"name": "A", "prefab": "prefabs/none.json"} ]})",
         "nodes[0].prefab: prefab not found: \"prefabs/none.json\""},
        {R"({"nodes": [ {"name": "A", "position": [1]} ]})", "nodes[0].position: expected an array of 2 to 3 numbers"},
        {R"({"nodes": [ {"name": "A", "components": [ {"type": "TestWired", "sprite": "@A"} ]} ]})",
         "nodes[0].components[0].sprite: \"@A\" is not a Sprite"},
        {R"({"nodes": [ {"name": "A", "components": [ {"type": "TestWired", "tint": [1.5, 0, 0]} ]} ]})",
         "nodes[0].components[0].tint: float colour component above 1 (write 0..1 floats, or whole numbers 0..255)"},
        {R"({"nodes": [ {"name": "A", "components": [ {"type": "TestWired", "tint": [255, 0.5, 0]} ]} ]})",
         "nodes[0].components[0].tint: float colour component above 1 (write 0..1 floats, or whole numbers 0..255)"},
        {R"({"nodes": [ {"name": "A", "components": [ {"type": "TestWired", "tint": [256, 0, 0]} ]} ]})",
         "nodes[0].components[0].tint: colour component [0] is above 255"},
        {R"({"nodes": [ {"name": "A", "components": [ {"type": "TestWired", "tint": [0, -1, 0]} ]} ]})",
         "nodes[0].components[0].tint: colour component [1] is below 0"},
    };
    for (auto& c : cases) {
        auto errors = check(c.text);
        // Exactly one error also means that a fault does not set off others further on. The assert
        // stops the test before errors[0] is read from an empty list.
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_EQ(errors[0], c.error);
    }
    auto syntax = check("{ \"nodes\": [ ");
    ASSERT_EQ(syntax.size(), 1u);
    // The rest of this message is the parser's own wording, so only the part that tells the kind
    // of fault is checked.
    EXPECT_NE(syntax[0].find("parse error"), std::string::npos);
    // A number no double holds is a fault of the file like any other, not the end of the program.
    auto huge = check(R"({"nodes": [ {"name": "A", "position": [1e400, 0]} ]})");
    // 1e400 is past the largest double, about 1.8e308, so the text is well-formed JSON but its
    // value cannot be stored.
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_NE(huge[0].find("number overflow"), std::string::npos) << huge[0];
}

TEST_F(SceneFiles, ColoursReadAsFloatsOrAsWholeBytes) {
    // Whole numbers are bytes only when one of them is above 1: [1, 1, 1] is white, not 1/255
    // grey. In [0, 0, 0, 51] the 51 makes them bytes, and 51 / 255 = 0.2. With three components
    // alpha is 1. The hex form always counts in bytes, so its last pair, 80, is 128 / 255.
    const std::pair<const char*, Color> cases[] = {
        {"[1, 0.5, 0]", Color(1, 0.5f, 0, 1)},
        {"[1, 1, 1]", Color(1, 1, 1, 1)},
        {"[255, 0, 0]", Color(1, 0, 0, 1)},
        {"[0, 0, 0, 51]", Color(0, 0, 0, 0.2f)},
        {"\"#ff000080\"", Color(1, 0, 0, 128 / 255.0f)},
    };
    for (auto& [text, colour] : cases) {
        std::string file = write("colour.json", std::string(R"({"nodes": [ {"name": "C", "components": [
            {"type": "TestWired", "tint": )") + text + "} ]} ]}");
        SceneLoader loader;
        EXPECT_TRUE(loader.loadScene(file, scene())) << text;
        Node* n = scene().find("C");
        ASSERT_NE(n, nullptr);
        Color got = n->get<Wired>()->tint;
        EXPECT_NEAR(got.r, colour.r, 1e-6) << text;
        EXPECT_NEAR(got.g, colour.g, 1e-6) << text;
        EXPECT_NEAR(got.a, colour.a, 1e-6) << text;
        // Every case names its node C and loads into the same scene, so the old node has to go
        // before the next case looks one up by that name.
        n->destroy();
        step();
    }
}

TEST_F(SceneFiles, LintChecksTheScenesThatRunSceneNames) {
    auto dir = dataDir / "lint";
    // A scene's name is its path below the checked directory without ".json", so this file is
    // "sub/there".
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "sub" / "there.json") << R"({"nodes": []})";
    // The first call passes a scene's name to a method that does not run scenes, so lint has no
    // reason to look it up. The other three go to runScene with a name that exists, one that does
    // not and an empty one.
    std::ofstream(dir / "go.json") << R"({"nodes": [ {"name": "A", "components": [ {"type": "TestWired", "clicked": [
        {"call": "@A#TestWired.say", "arg": "sub/there"},
        {"call": "@Store#SharedManager.runScene", "arg": "sub/there"},
        {"call": "@Store#SharedManager.runScene", "arg": "nowhere"},
        {"call": "@Store#SharedManager.runScene", "arg": ""} ]} ]} ]})";
    // Lint prints what it finds and returns only the count, so the output is captured to check the
    // wording.
    testing::internal::CaptureStdout();
    int errors = lintScenes(dir.string());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(errors, 3) << out;  // the two names, and the first call on a node this file lacks
    // The index in clicked[2] counts all calls of the event from 0, not just those that run
    // scenes.
    EXPECT_NE(out.find("go.json: nodes[0].components[0].clicked[2].arg: no scene named \"nowhere\""), std::string::npos)
        << out;
    EXPECT_NE(out.find("clicked[3].arg: no scene named \"\""), std::string::npos) << out;
    // The name must not turn up in the output at all: as the argument of runScene it is a real
    // scene, and as the argument of say it is plain text.
    EXPECT_EQ(out.find("\"sub/there\""), std::string::npos) << out;
}

// The page holds a scene back until the files it shows have arrived: the request waits, the
// current scene runs on, and the load happens on the first frame it may.
TEST_F(SceneFiles, AHeldBackLoadWaitsUntilItMayGoAhead) {
    bool may = false;
    std::vector<std::string> asked;
    // The callback holds references to may and asked, which are locals of this test. It is taken
    // off again at the end so that the engine cannot call it after they are gone.
    engine->scenes().mayLoad = [&](const std::string& name) {
        asked.push_back(name);
        return may;
    };
    engine->scenes().requestLoad("Start");
    step(3);
    EXPECT_NE(scene().name, "Start");
    // Three frames give exactly three questions, so requestLoad does not ask by itself; the asking
    // is done by the frame.
    EXPECT_EQ(asked, (std::vector<std::string>{"Start", "Start", "Start"})) << "asked again each frame";
    may = true;
    // The request made before is still waiting, so one frame is enough and no second requestLoad
    // is needed.
    step();
    EXPECT_EQ(scene().name, "Start");
    engine->scenes().mayLoad = nullptr;
}

TEST_F(SceneFiles, ErrorsNameTheFile) {
    std::string file = write("named.json", R"({"nodes": [ {"components": [ {"type": "Nope"} ]} ]})");
    Scene scratch(*engine);
    SceneLoader loader;
    EXPECT_FALSE(loader.check(file, scratch));
    ASSERT_EQ(loader.errors().size(), 1u);
    // Looks at the loader's message directly, because the fixture's check cuts off the file name
    // that this test is about. The node has no name, and the path still finds it by index.
    EXPECT_EQ(loader.errors()[0], file + ": nodes[0].components[0].type: unknown type \"Nope\"");
}

TEST_F(SceneFiles, ReferencesAreWrittenAsTheLoaderReadsThem) {
    loadScene("engine/wired");
    SceneWriter writer;
    // A is written as the root of its own text, so names are relative to A and nothing in B can be
    // reached from it.
    Data d = writer.writeNode(*scene().find("A"));
    std::string text = SceneWriter::toText(d);
    // References to nodes outside the written node have no relative name: reported, not guessed.
    std::vector<std::string> expected = {"A: TestWired.other: this Node has no name a file can use",
                                         "A: TestWired.renderer: this SpriteRenderer has no name a file can use",
                                         "A: TestWired.clicked: [2].call: the target has no name a file can use"};
    // The writer goes on after each reference it cannot name and collects them in field order.
    // Index [2] is the call to B/Deep, the third in clicked.
    EXPECT_EQ(writer.errors(), expected) << text;
    // "@" with nothing after it is the written node itself, and "#TestWired" picks the component
    // on it.
    EXPECT_NE(text.find("\"call\": \"@#TestWired.setSpeed\""), std::string::npos) << text;

    Data whole = writer.writeScene(scene());
    // The same writer had three errors a moment ago, so this also shows that each write starts
    // with an empty list. The message is only built when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(writer.errors().empty()) << writer.errors().front();
    std::string all = SceneWriter::toText(whole);
    EXPECT_NE(all.find("\"other\": \"@B/Deep\""), std::string::npos) << all;
    EXPECT_NE(all.find("\"renderer\": \"@B#SpriteRenderer\""), std::string::npos) << all;
    // A method of the node itself follows the path after a dot; "#Type" appears only where a
    // component is meant.
    EXPECT_NE(all.find("\"call\": \"@B/Deep.setActive\""), std::string::npos) << all;
}

}  // namespace gz::test

namespace gz::test {
namespace {

// Nodes nested `levels` deep through their children.
std::string nestedNodes(int levels) {
    // One level gives {"nodes": [{"name": "N", "children": []}]}. The first loop opens an object
    // and an array per level and the second closes them, so the text is valid at any depth, and
    // with 0 levels the node list is empty.
    std::string text = R"({"nodes": [)";
    for (int i = 0; i < levels; ++i) text += R"({"name": "N", "children": [)";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "]}";
}

// A hostile file nested thousands deep is an error in the loader and in lint, not a stack overflow;
// a deep but sane tree still loads.
TEST_F(SceneFiles, NestingPastTheLimitIsAnErrorInTheLoaderAndInLint) {
    // 40 levels are 80 nested objects and arrays, 82 with the outer pair, which is below 128
    // whether nodes or brackets are counted. 10000 levels are far above it either way.
    EXPECT_TRUE(check(nestedNodes(40)).empty());
    const std::vector<std::string> errors = check(nestedNodes(10000));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("nested deeper than 128 levels"), std::string::npos) << errors[0];

    auto dir = dataDir / "deep";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "deep.json") << nestedNodes(10000);
    testing::internal::CaptureStdout();
    // The whole file counts as one error, however many levels are past the limit.
    EXPECT_EQ(lintScenes(dir.string()), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    // The message follows the file name directly, with no node path in between.
    EXPECT_NE(out.find("deep.json: nested deeper than 128 levels"), std::string::npos) << out;
}

}  // namespace
}  // namespace gz::test
