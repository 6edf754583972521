// Every scene of the app at the phone sizes it must fit: no control's collider reaches past the
// screen's edge, and no two controls overlap, so every control can be seen and hit. Surfaces are
// left out: colliders as wide or as tall as the screen (drag and rub areas, backdrops that take a
// press away from the items, the catchers of pop-ups) reach past the edges on purpose, and a
// collider lying wholly inside another is layered on it (a button on a bar), not colliding.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/input/BoxCollider.h"
#include "support/EngineFixture.h"

namespace gz::test {
namespace {

struct ScreenSize {
    int width, height;
};
// Phones, then desktop windows, where the app shows its screens as a centred phone-shaped column.
constexpr ScreenSize kSizes[] = {{540, 960}, {720, 1600}, {1080, 1920}, {1080, 2400}, {1280, 800}, {1920, 1080}};

// Every scene file under scenes/, those added later included.
std::vector<std::string> everyScene() {
    std::vector<std::string> names;
    std::filesystem::path root = std::filesystem::path(GRAMZEL_SOURCE_DIR) / "scenes";
    for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        std::string rel = std::filesystem::relative(e.path(), root).replace_extension().generic_string();
        if (rel.rfind("prefabs/", 0) != 0) names.push_back(rel);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Box {
    std::string path;
    float x0, y0, x1, y1;  // screen pixels
    const Node* node;
};

class EveryScreen : public EngineFixture {
protected:
    std::vector<Box> colliders() {
        std::vector<Box> out;
        Viewpoint* view = engine->mainView();
        if (!view) return out;
        scene().forEachNode(
            [&](Node& n) {
                for (BoxCollider* c : n.getAll<BoxCollider>()) {
                    if (!c->isActiveAndEnabled()) continue;
                    Bounds b = c->bounds();
                    Vec2 lo = view->worldToScreen(b.min()), hi = view->worldToScreen(b.max());
                    out.push_back({n.path(), std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x),
                                   std::max(lo.y, hi.y), &n});
                }
            },
            false);
        return out;
    }
    static bool related(const Node* a, const Node* b) {
        for (const Node* p = a; p; p = p->parent())
            if (p == b) return true;
        for (const Node* p = b; p; p = p->parent())
            if (p == a) return true;
        return false;
    }
};

}  // namespace

TEST_F(EveryScreen, EveryControlOfEveryScreenIsOnScreenAndClearOfTheOthers) {
    // Half a pixel of slack for rounding at the edges and between neighbours that touch.
    constexpr float kSlack = 0.5f;
    const std::vector<std::string> scenes = everyScene();
    ASSERT_GE(scenes.size(), 5u);
    for (const ScreenSize& size : kSizes) {
        for (const std::string& name : scenes) {
            std::string where = name + " at " + std::to_string(size.width) + "x" + std::to_string(size.height);
            SCOPED_TRACE(where);
            screenWidth = size.width;
            screenHeight = size.height;
            maxViewAspect = kPhoneViewAspect;
            relaunch();
            loadScene(name);
            step(3);  // screen-relative layout settles in the first frames
            ASSERT_TRUE(shell->grabFrame()) << "the scene renders";
            std::vector<Box> boxes = colliders();
            const float w = static_cast<float>(engine->screenWidth()), h = static_cast<float>(size.height);
            auto surface = [&](const Box& b) { return b.x1 - b.x0 >= w - kSlack || b.y1 - b.y0 >= h - kSlack; };
            auto inside = [&](const Box& a, const Box& b) {
                return a.x0 >= b.x0 - kSlack && a.x1 <= b.x1 + kSlack && a.y0 >= b.y0 - kSlack && a.y1 <= b.y1 + kSlack;
            };
            boxes.erase(std::remove_if(boxes.begin(), boxes.end(), surface), boxes.end());
            for (const Box& b : boxes)
                EXPECT_TRUE(b.x0 >= -kSlack && b.y0 >= -kSlack && b.x1 <= w + kSlack && b.y1 <= h + kSlack)
                    << b.path << " leaves the screen: x " << b.x0 << ".." << b.x1 << ", y " << b.y0 << ".." << b.y1;
            for (size_t i = 0; i < boxes.size(); ++i)
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    const Box &a = boxes[i], &b = boxes[j];
                    if (related(a.node, b.node)) continue;  // a control and the parts it is made of
                    if (inside(a, b) || inside(b, a)) continue;
                    bool overlap = a.x0 < b.x1 - kSlack && b.x0 < a.x1 - kSlack && a.y0 < b.y1 - kSlack &&
                                   b.y0 < a.y1 - kSlack;
                    EXPECT_FALSE(overlap) << a.path << " overlaps " << b.path;
                }
        }
    }
}

}  // namespace gz::test
