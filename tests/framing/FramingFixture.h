#pragma once
// The engine fixture with a main camera (orthographic size 5 on 540 x 960: 96 pixels per unit), a
// photo of a given pixel size shown at a given world width, and a frame over it.

#include "framing/AdjustFrame.h"
#include "framing/Drag.h"
#include "framing/SquareAlpha.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "support/EngineFixture.h"
#include "support/TracerPicture.h"

namespace gz::test {

// The nine ratios as the framing screen promises them, menu order: id, value, relative half extents.
struct PromisedRatio {
    const char* id;
    AdjustType type;
    float ax, ay;
};
inline const PromisedRatio kPromisedRatios[9] = {
    {"16:9", AdjustType::a16t9, 1, 0.5625f}, {"3:2", AdjustType::a3t2, 1, 0.6666667f},
    {"4:3", AdjustType::a4t3, 1, 0.75f},     {"5:4", AdjustType::a5t4, 1, 0.8f},
    {"1:1", AdjustType::a1t1, 1, 1},         {"4:5", AdjustType::a4t5, 0.8f, 1},
    {"3:4", AdjustType::a3t4, 0.75f, 1},     {"2:3", AdjustType::a2t3, 0.6666667f, 1},
    {"9:16", AdjustType::a9t16, 0.5625f, 1},
};

class FramingFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        camera = addCamera(5);
    }

    // A photo node whose picture (100 pixels per unit) is scaled to `worldWidth`.
    SpriteRenderer* makePhoto(const Ref<Picture>& picture, float worldWidth, const Vec3& at = {}) {
        Node* n = makeNode("Photo", at);
        auto* r = n->add<SpriteRenderer>();
        r->setSprite(Sprite::whole(picture));
        const float k = worldWidth / (static_cast<float>(picture->width()) / 100.0f);
        n->transform.setLocalScale({k, k, 1});
        return r;
    }
    SpriteRenderer* makePhoto(int pw, int ph, float worldWidth, const Vec3& at = {}) {
        return makePhoto(Picture::create(pw, ph), worldWidth, at);
    }

    // Made after the photo, so its per-frame rules run after the photo's own components.
    AdjustFrame* makeFrame(SpriteRenderer* photo, AdjustType type = AdjustType::a1t1, const Vec3& at = {}) {
        auto* f = makeNode("Frame", at)->add<AdjustFrame>();
        f->adjustImage = photo;
        f->adjustType = type;
        f->framePosition = at;
        f->cropCompleteEvent.listeners.push_back([this](Ref<Picture> p) { crops.push_back(p); });
        return f;
    }

    static Vec2 size(SpriteRenderer* r) { return r->bounds().size.xy(); }
    static Vec2 at(SpriteRenderer* r) { return r->transform().position().xy(); }
    Vec2 screen(const Vec2& world) const { return shell->worldToScreen(world); }

    Camera* camera = nullptr;
    std::vector<Ref<Picture>> crops;
};

}  // namespace gz::test
