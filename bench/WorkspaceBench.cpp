// A workspace frame at 1080 x 1920 through the whole renderer, against the same layers composited
// by direct pixman calls: the renderer's own cost is the difference.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>

#include "app/Registration.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/LayoutRect.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/Engine.h"

namespace gz {
namespace {

constexpr int kW = 1080, kH = 1920;

Ref<Picture> pattern(int w, int h, uint32_t seed, bool disc) {
    Ref<Picture> p = Picture::create(w, h);
    auto& px = p->rawMutable();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            uint8_t* c = px.data() + (static_cast<size_t>(y) * w + x) * 4;
            c[0] = static_cast<uint8_t>(x * 255 / w);
            c[1] = static_cast<uint8_t>(y * 255 / h);
            c[2] = static_cast<uint8_t>(seed >> 26);
            float dx = static_cast<float>(x) / w - 0.5f, dy = static_cast<float>(y) / h - 0.5f;
            c[3] = !disc || dx * dx + dy * dy < 0.2f ? 255 : 0;
        }
    p->apply();
    return p;
}

struct Workspace {
    Engine engine;
    Renderer renderer{2};
    Ref<Picture> templ, photo;
    std::vector<Ref<Picture>> stickers;

    Workspace() : engine(EngineOptions{kW, kH, 1.0 / 60, {}}) {
        registerAllTypes();
        Log::setQuiet(true);
        engine.renderStage = &renderer;
        Node* cam = engine.scene().createNode("Main Camera");
        cam->transform.setLocalPosition({0, 0, -10});
        cam->add<Camera>()->orthographicSize = 9.6f;  // 100 pixels per unit
        templ = pattern(kW, kH, 1, false);
        photo = pattern(1024, 1024, 2, false);
        sprite("Template", templ, {0, 0, 5}, 0)->get<SpriteRenderer>();
        Node* p = sprite("Photo", photo, {0, 1, 4}, 30);
        p->get<SpriteRenderer>()->setShader("Custom/Overlay");
        for (int i = 0; i < 10; ++i) {
            stickers.push_back(pattern(256, 256, 10 + i, true));
            sprite("Sticker", stickers.back(), {-3.5f + (i % 4) * 2.3f, -6.0f + (i / 4) * 5.0f, 3.0f - i * 0.01f},
                   i * 37.0f);
        }
        for (int i = 0; i < 5; ++i) {
            Node* t = engine.scene().createNode("Text");
            t->transform.setLocalPosition({0, -8.0f + i * 3.5f, 1});
            t->transform.setLocalScale({0.01f, 0.01f, 1});
            t->add<LayoutRect>()->setSize({800, 120});
            auto* label = t->add<TextLabel>();
            label->text = "Hello, little one " + std::to_string(i);
            label->fontSize = 72;
            label->alignment = TextLabel::HAlign::Center;
        }
        for (int i = 0; i < 4; ++i) {
            Node* o = engine.scene().createNode("Outline");
            auto* line = o->add<LineRenderer>();
            float x = -4 + i * 2.0f, y = -2 + i * 1.0f;
            line->positions = {{x, y, 0}, {x + 1.6f, y, 0}, {x + 1.6f, y + 1.6f, 0}, {x, y + 1.6f, 0}};
            line->loop = true;
            line->startWidth = line->endWidth = 0.04f;
        }
        engine.frame(InputState{});
    }
    Node* sprite(const char* name, const Ref<Picture>& pic, const Vec3& pos, float angle) {
        Node* n = engine.scene().createNode(name);
        n->transform.setLocalPosition(pos);
        n->transform.setLocalAngleZ(angle);
        n->add<SpriteRenderer>()->sprite = Sprite::whole(pic);
        return n;
    }
};

void BM_RenderWorkspaceFrame(benchmark::State& state) {
    Workspace w;
    for (auto _ : state) {
        w.renderer.renderFrame(w.engine);
        benchmark::DoNotOptimize(w.renderer.frame().data());
    }
}
BENCHMARK(BM_RenderWorkspaceFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same layers by hand: pixman images over the pictures, transforms, the blend operator, a
// solid source through the text masks, triangles for the outlines; one thread.
void BM_RenderWorkspaceFramePixmanOnly(benchmark::State& state) {
    Workspace w;
    std::vector<uint32_t> frame(static_cast<size_t>(kW) * kH);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, frame.data(), kW * 4);
    auto image = [](const Ref<Picture>& p) {
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, p->width(), p->height(),
                                        const_cast<uint32_t*>(p->premultiplied().data()), p->width() * 4);
    };
    struct Layer {
        pixman_image_t* img;
        pixman_op_t op;
    };
    std::vector<Layer> layers;
    auto place = [](pixman_image_t* img, float deg, float cx, float cy, float px, float py) {
        // frame -> source: translate to the centre, rotate back, translate to the picture centre
        double r = -deg * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(-px), pixman_double_to_fixed(-py));
        pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(c), pixman_double_to_fixed(s));
        pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(cx), pixman_double_to_fixed(cy));
        pixman_image_set_transform(img, &t);
        pixman_image_set_filter(img, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    };
    layers.push_back({image(w.templ), PIXMAN_OP_SRC});
    pixman_image_t* photo = image(w.photo);
    place(photo, 30, 512, 512, 540, 860);
    layers.push_back({photo, PIXMAN_OP_OVERLAY});
    for (int i = 0; i < 10; ++i) {
        pixman_image_t* s = image(w.stickers[i]);
        place(s, i * 37.0f, 128, 128, 540 + (-3.5f + (i % 4) * 2.3f) * 100, 960 - (-6.0f + (i / 4) * 5.0f) * 100);
        layers.push_back({s, PIXMAN_OP_OVER});
    }
    std::vector<TextBitmap> texts;
    Ref<Font> font = TextLabel::defaultFont();
    TextLayoutOptions o;
    o.sizePx = 72;
    o.boxWidth = 800;
    o.boxHeight = 120;
    o.h = TextLayoutOptions::HAlign::Center;
    for (int i = 0; i < 5; ++i) texts.push_back(font->render("Hello, little one " + std::to_string(i), o));
    pixman_color_t white{0xffff, 0xffff, 0xffff, 0xffff};
    pixman_image_t* solid = pixman_image_create_solid_fill(&white);
    for (auto _ : state) {
        for (auto& l : layers) pixman_image_composite32(l.op, l.img, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        for (int i = 0; i < 5; ++i) {
            auto& t = texts[i];
            pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, t.width, t.height,
                                                            reinterpret_cast<uint32_t*>(t.coverage.data()), t.stride);
            int y = static_cast<int>(960 - (-8.0f + i * 3.5f) * 100 - 60);
            pixman_image_composite32(PIXMAN_OP_OVER, solid, mask, dst, 0, 0, 0, 0, 140 + t.offsetX, y + t.offsetY,
                                     t.width, t.height);
            pixman_image_unref(mask);
        }
        for (int i = 0; i < 4; ++i) {
            float x = 540 + (-4 + i * 2.0f) * 100, y = 960 - (-2 + i * 1.0f) * 100;
            float s = 160, h = 2;
            pixman_triangle_t tris[8];
            auto fx = [](float v) { return pixman_double_to_fixed(v); };
            auto quad = [&](int k, float x0, float y0, float x1, float y1) {
                tris[2 * k] = {{fx(x0), fx(y0)}, {fx(x1), fx(y0)}, {fx(x1), fx(y1)}};
                tris[2 * k + 1] = {{fx(x0), fx(y0)}, {fx(x1), fx(y1)}, {fx(x0), fx(y1)}};
            };
            quad(0, x - h, y - s - h, x + s + h, y - s + h);
            quad(1, x - h, y - h, x + s + h, y + h);
            quad(2, x - h, y - s, x + h, y);
            quad(3, x + s - h, y - s, x + s + h, y);
            pixman_composite_triangles(PIXMAN_OP_OVER, solid, dst, PIXMAN_a8, 0, 0, 0, 0, 8, tris);
        }
        benchmark::DoNotOptimize(frame.data());
    }
    for (auto& l : layers) pixman_image_unref(l.img);
    pixman_image_unref(solid);
    pixman_image_unref(dst);
}
BENCHMARK(BM_RenderWorkspaceFramePixmanOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace gz
