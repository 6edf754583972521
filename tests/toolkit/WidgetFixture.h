#pragma once
// Widgets built in code under a camera of orthographic size 5 on a 540 x 1000 screen, so one world
// unit is exactly 100 screen pixels; pointer gestures are given in world units and sent as real
// pointer input through the shell.

#include <string>
#include <vector>

#include "platform/input/BoxCollider.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Picture.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "support/EngineFixture.h"

namespace gz::test {

// Records bound calls in order, so tests can see where a bound event ran among code callbacks.
class CallRecorder : public Component {
public:
    static std::vector<std::string>* sink;
    static void describe(TypeInfo<CallRecorder>& t) {
        t.method("hit", &CallRecorder::hit).method("value", &CallRecorder::value);
    }
    void hit() {
        if (sink) sink->push_back(nodeName());
    }
    void value(float v) {
        if (sink) sink->push_back(nodeName() + "=" + std::to_string(v));
    }
};
inline std::vector<std::string>* CallRecorder::sink = nullptr;

class WidgetFixture : public EngineFixture {
protected:
    WidgetFixture() { screenHeight = 1000; }

    void SetUp() override {
        EngineFixture::SetUp();
        TypeRegistry::global().add<CallRecorder, Component>("CallRecorder");
        CallRecorder::sink = &calls;
        camera = addCamera(5);
    }
    void TearDown() override {
        CallRecorder::sink = nullptr;
        EngineFixture::TearDown();
    }

    // A plain white sprite of this world size (100 pixels per unit).
    static Ref<Sprite> block(Vec2 size) {
        Ref<Picture> pic =
            Picture::create(static_cast<int>(size.x * 100 + 0.5f), static_cast<int>(size.y * 100 + 0.5f));
        std::vector<Color32> px(static_cast<size_t>(pic->width() * pic->height()), Color32(255, 255, 255, 255));
        pic->setPixels32(px);
        pic->apply();
        return Sprite::whole(pic);
    }

    // A node showing a block of `size`, with a box collider fitted to it.
    Node* makeBlock(const std::string& name, Vec3 position, Vec2 size = {1, 1}) {
        Node* n = makeNode(name, position);
        n->add<SpriteRenderer>()->setSprite(block(size));
        n->add<BoxCollider>();
        return n;
    }

    // A bound event call to a recorder on a node named `label`.
    CallRecorder* recorder(const std::string& label) { return makeNode(label)->add<CallRecorder>(); }

    Vec2 screen(Vec2 world) const { return shell->worldToScreen(world); }
    void press(Vec2 world) { shell->press(screen(world)); }
    void moveTo(Vec2 world) { shell->moveTo(screen(world)); }
    void release(Vec2 world) { shell->release(screen(world)); }

    Camera* camera = nullptr;
    std::vector<std::string> calls;
};

}  // namespace gz::test
