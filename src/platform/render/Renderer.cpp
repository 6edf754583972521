#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/core/Redraw.h"
#include "platform/render/Camera.h"
#include "platform/render/Drawable.h"

namespace gz {
namespace {
Renderer* currentRenderer = nullptr;

struct Item {
    Drawable* drawable;
    int order;
    float z;
    size_t tree;
};

void gather(Node& n, std::vector<Item>& out, size_t& tree) {
    if (n.isDestroyed() || !n.activeInHierarchy()) return;
    for (auto& c : n.components()) {
        auto* d = dynamic_cast<Drawable*>(c.get());
        if (d && d->isActiveAndEnabled()) out.push_back({d, d->sortingOrder, 0, tree++});
    }
    for (size_t i = 0; i < n.childCount(); ++i) gather(*n.child(i), out, tree);
}
}  // namespace

Renderer::Renderer(int threads) : compositor_(std::make_unique<Compositor>(threads)) { currentRenderer = this; }

Renderer::~Renderer() {
    if (currentRenderer == this) currentRenderer = nullptr;
}

Renderer* Renderer::current() { return currentRenderer; }

void Renderer::renderView(Engine& engine, const Camera& camera, uint32_t* frame, int width, int height) {
    std::vector<Item> items;
    size_t tree = 0;
    for (auto& r : engine.scene().roots()) gather(*r, items, tree);
    for (auto& it : items) it.z = it.drawable->transform().position().z;
    // Sorting order first, then far to near (larger z first), then tree order.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        return a.tree < b.tree;
    });
    ops_.clear();
    DrawContext ctx{camera.worldToFrame(), static_cast<float>(height) / camera.viewHeight(), width, height, &ops_};
    for (auto& it : items) it.drawable->collect(ctx);
    compositor_->render(frame, width, height, width * 4, camera.background, ops_, bands);
}

void Renderer::renderFrame(Engine& engine) {
    Camera* cam = Camera::main();
    int w = engine.screenWidth(), h = engine.screenHeight();
    if (cam && cam->targetTexture) {
        cam->render();
        return;
    }
    if (frameWidth_ != w || frameHeight_ != h) {
        frameWidth_ = w;
        frameHeight_ = h;
        frame_.assign(static_cast<size_t>(w) * h, 0);
        invalidate();
    }
    if (!cam) {
        std::fill(frame_.begin(), frame_.end(), 0xff000000u);
        invalidate();
        return;
    }
    // Nothing drawn changed since the last frame: it stands as it is. Read before drawing, so a
    // change made while drawing shows next frame.
    const uint64_t marks = redraw::count();
    if (marks != drawnMarks_ || cam != drawnCamera_ || bands != drawnBands_) {
        drawnMarks_ = marks;
        drawnCamera_ = cam;
        drawnBands_ = bands;
        renderView(engine, *cam, frame_.data(), w, h);
        ++framesDrawn_;
    }
    std::vector<Ref<Component>> comps;
    for (auto& c : cam->node()->components())
        if (c->isActiveAndEnabled()) comps.emplace_back(c.get());
    for (auto& c : comps)
        if (c) c->onAfterRender();
}

Ref<Picture> Renderer::frameAsPicture() const {
    if (frame_.empty()) return {};
    Ref<Picture> p = Picture::create(frameWidth_, frameHeight_, PixelFormat::RGBA8, false);
    auto& raw = p->rawMutable();
    for (int y = 0; y < frameHeight_; ++y) {
        const uint32_t* row = frame_.data() + static_cast<size_t>(frameHeight_ - 1 - y) * frameWidth_;
        uint8_t* out = raw.data() + static_cast<size_t>(y) * frameWidth_ * 4;
        for (int x = 0; x < frameWidth_; ++x) {
            Color32 c = unpremultiply(row[x]);
            out[4 * x] = c.r;
            out[4 * x + 1] = c.g;
            out[4 * x + 2] = c.b;
            out[4 * x + 3] = c.a;
        }
    }
    p->apply();
    return p;
}

}  // namespace gz
