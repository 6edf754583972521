// Frames in which nothing drawn changed reuse the last one; every change the engine knows of draws
// anew, and a reused frame is never different from what a fresh one would show.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/input/PointerDispatch.h"
#include "platform/render/LayoutRect.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "support/EngineFixture.h"
#include "toolkit/Button.h"
#include "toolkit/VelMenuItem.h"

namespace gz::test {
namespace {

// The tests look at two things after a step: whether the renderer's count of drawn frames rose,
// and whether what is shown matches a freshly drawn frame. The first catches needless drawing, the
// second a stale picture.
class IdleFrame : public EngineFixture {
protected:
    // gtest runs the constructor before SetUp, so the size is in place by then. The tap positions
    // in the scene test below are chosen to fit it.
    IdleFrame() {
        screenWidth = 120;
        screenHeight = 200;
    }
};

// The rows run in order on one scene, each starting from the state the rows before it left.
TEST_F(IdleFrame, EveryKindOfChangeDrawsAndNothingElseDoes) {
    Camera* camera = addCamera(5);
    Ref<Picture> pic = Picture::create(8, 8);
    pic->setPixels32(std::vector<Color32>(64, Color32(200, 40, 40, 255)));
    pic->apply();
    Node* n = makeNode("Sprite");
    auto* sr = n->add<SpriteRenderer>();
    sr->setSprite(Sprite::whole(pic));
    Node* t = makeNode("Label", {0, -2, 0});
    t->add<LayoutRect>()->setSize({100, 30});
    auto* label = t->add<TextLabel>();
    label->text = "Idle";
    auto* line = makeNode("Line")->add<LineRenderer>();
    line->positions = {{-2, 2, 0}, {2, 2, 0}};
    // Settles the scene before the table starts, because its first row expects the very next step
    // to draw nothing.
    step(2);

    struct Change {
        const char* what;
        std::function<void()> make;
        bool draws;
    };
    // Order matters here. "The same colour" repeats the value set just before it, "enable" undoes
    // "disable", and "destroy" removes whichever root is last at that point. A row added in
    // between can change what a later one tests.
    const Change changes[] = {
        {"nothing", [] {}, false},
        {"the same position again", [&] { n->transform.setLocalPosition(n->transform.localPosition()); }, false},
        {"position",
         [&] {
             n->transform.setLocalPosition({1, 0, 0});
         },
         true},
        {"rotation", [&] { n->transform.setLocalAngleZ(20); }, true},
        {"scale",
         [&] {
             n->transform.setLocalScale({2, 1, 1});
         },
         true},
        {"world position",
         [&] {
             n->transform.setPosition({-1, 1, 0});
         },
         true},
        {"colour", [&] { sr->setColor(Color(0, 1, 0, 0.5f)); }, true},
        {"the same colour", [&] { sr->setColor(Color(0, 1, 0, 0.5f)); }, false},
        {"shader", [&] { sr->setShader("Custom/Multiply"); }, true},
        {"flip", [&] { sr->setFlipX(true); }, true},
        {"line points",
         [&] {
             line->setPositions({{-2, -2, 0}, {2, 3, 0}});
         },
         true},
        {"the same line points",
         [&] {
             // A new list with equal contents must not draw, so what counts is the values of the
             // points and not the fact that the setter was called.
             line->setPositions({{-2, -2, 0}, {2, 3, 0}});
         },
         false},
        {"line width", [&] { line->setWidths(0.3f, 0.1f); }, true},
        {"font size", [&] { label->setFontSize(20); }, true},
        {"alignment", [&] { label->setAlignment(TextLabel::HAlign::Right, TextLabel::VAlign::Bottom); }, true},
        {"camera size", [&] { camera->setOrthographicSize(4); }, true},
        {"text", [&] { label->setText("Busy"); }, true},
        {"box",
         [&] {
             t->get<LayoutRect>()->setSize({60, 30});
         },
         true},
        {"picture",
         [&] {
             // The pixels change inside the same picture object while the sprite stays the same,
             // so comparing sprites or pictures by identity alone would miss this.
             pic->setPixels32(std::vector<Color32>(64, Color32(10, 40, 240, 255)));
             pic->apply();
         },
         true},
        {"deactivate", [&] { n->setActive(false); }, true},
        {"activate", [&] { n->setActive(true); }, true},
        {"disable", [&] { sr->setEnabled(false); }, true},
        {"enable", [&] { sr->setEnabled(true); }, true},
        {"new node", [&] { makeNode("More")->add<SpriteRenderer>()->setSprite(Sprite::whole(pic)); }, true},
        {"destroy", [&] { engine->scene().roots().back()->destroy(); }, true},
        {"reparent", [&] { t->setParent(n, false); }, true},
        {"background", [&] { camera->setBackground(Color(0.3f, 0.3f, 0.3f, 1)); }, true},
        {"focus ring",
         [&] {
             // The ring is set on the engine and not on a node, so reuse has to take account of
             // state outside the scene too.
             engine->setFocusRing(Rect{20, 30, 40, 25});
         },
         true},
        {"focus ring gone", [&] { engine->setFocusRing(std::nullopt); }, true},
        {"screen size", [&] { engine->setScreenSize(100, 180); }, true},
        {"nothing again", [] {}, false},
    };
    for (const Change& c : changes) {
        // Read anew for each row, so the difference covers this row's step alone.
        const uint64_t before = renderer->framesDrawn();
        c.make();
        // A single step, so a change must show in the very next frame. One that drew a frame late
        // would fail its own row with a count of 0.
        step();
        EXPECT_EQ(renderer->framesDrawn() - before, c.draws ? 1u : 0u) << c.what;
        EXPECT_TRUE(matchesFreshFrame()) << c.what;
    }
}

TEST_F(IdleFrame, LooksThatToolkitComponentsChangeAreDrawn) {
    // A button's disabled tint and a menu entry's selected sprite, changed by their own components
    // with no input in the frame: the frame must be drawn anew, not reused.
    addCamera(5);
    // Each call builds its own 8 by 8 picture, 64 pixels of one colour, so the normal and the
    // selected look share no pixels.
    auto plain = [](Color32 c) {
        Ref<Picture> p = Picture::create(8, 8);
        p->setPixels32(std::vector<Color32>(64, c));
        p->apply();
        return Sprite::whole(p);
    };
    Node* b = makeNode("Button", {0, 2, 0});
    b->add<SpriteRenderer>()->setSprite(plain({200, 40, 40, 255}));
    auto* button = b->add<Button>();
    Node* m = makeNode("Entry", {0, -2, 0});
    m->add<SpriteRenderer>()->setSprite(plain({200, 40, 40, 255}));
    auto* entry = m->add<VelMenuItem>();
    entry->selectedSprite = plain({40, 40, 200, 255});
    // Lets the components run before the first change, so that each row alters a scene already on
    // screen.
    step(3);
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // These rows assign plain fields and call no setter on a renderer. The component has to turn
    // the new value into a tint or sprite during the one step that follows.
    const Change changes[] = {
        {"button disabled", [&] { button->isEnabled = false; }},
        {"button enabled", [&] { button->isEnabled = true; }},
        {"entry selected", [&] { entry->selected = true; }},
        {"entry deselected", [&] { entry->selected = false; }},
    };
    for (const Change& c : changes) {
        c.make();
        step();
        EXPECT_TRUE(matchesFreshFrame()) << c.what;
    }
}

// Every scene of the app, tapped and dragged around: whatever their components do, what is shown is
// current. After each action a run of frames without input lets fades, timeouts and values polled
// from the store play out, and those frames are current too.
TEST_F(IdleFrame, ReusedFramesOfTheAppScenesAreNeverStale) {
    // GRAMZEL_SOURCE_DIR has to come from the build as a string.
    const std::filesystem::path dir = std::string(GRAMZEL_SOURCE_DIR) + "/scenes";
    std::vector<std::string> scenes;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        // Turns a file into the name passed to loadScene: scenes/menu/Main.json becomes
        // "menu/Main".
        const std::string rel = std::filesystem::relative(e.path(), dir).replace_extension().string();
        // Searching backwards from position 0 can match only at the start, so this leaves out
        // paths that begin with "prefabs" and keeps those with the word further in.
        if (e.path().extension() == ".json" && rel.rfind("prefabs", 0) != 0) scenes.push_back(rel);
    }
    // Directory iteration has no fixed order; sorting gives each run the same sequence of scenes.
    std::sort(scenes.begin(), scenes.end());
    // Without a minimum, a folder with no scenes in it would let the test pass having checked
    // nothing.
    ASSERT_GE(scenes.size(), 5u);
    for (const std::string& scene : scenes) {
        loadScene(scene);
        for (int i = 0; i < 90; ++i) {
            // Scatters the points repeatably over x 15 to 104 and y 20 to 179, all within the 120
            // by 200 screen. Frame 4 gives 148 % 90 = 58 and 212 % 160 = 52, so the point is (73,
            // 72).
            const Vec2 at{float(15 + (i * 37) % 90), float(20 + (i * 53) % 160)};
            // Taps fall on frames 4, 13, 22 and so on up to 85, drags on 20, 50 and 80, so no
            // frame has both.
            const bool tapped = i % 9 == 4, dragged = i % 30 == 20;
            if (tapped) shell->tap(at);
            if (dragged) shell->drag(at, at + Vec2{20, -30}, 4);
            step();
            // Stops at the first stale frame, whose scene and number are then the ones reported.
            ASSERT_TRUE(matchesFreshFrame()) << scene << ", frame " << i;
            // Longer than the toasts and hints stay up (2.5 s), so their timeouts fall inside.
            const int quietFrames = dragged || i == 89 ? 160 : tapped ? 12 : 0;
            // A tap is followed by 12 quiet frames; a drag, and the last frame of a scene, by 160.
            // For 160 steps to outlast 2.5 s, each must advance time by more than 1/64 s, so a
            // shorter step or a longer timeout needs a larger count.
            for (int quiet = 0; quiet < quietFrames; ++quiet) {
                step();
                ASSERT_TRUE(matchesFreshFrame()) << scene << ", frame " << i << ", plain frame " << quiet;
            }
        }
    }
}

}  // namespace
}  // namespace gz::test
