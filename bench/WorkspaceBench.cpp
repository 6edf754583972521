// A workspace frame at 1080 x 1920 through the whole renderer, against the very same layers (the
// renderer's own list: same boxes, same turns, same sampling) composited by direct pixman calls on
// the same number of threads. The renderer's own cost is the difference.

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
#include "platform/render/WorkerPool.h"
#include "platform/scene/Engine.h"

namespace gz {
namespace {

// Builds one synthetic scene and times it in two ways. In the first, each iteration moves nodes
// and calls the renderer directly, so building the scene stays outside the timed loop. In the
// second, the renderer draws once, its list of draw operations is turned into pixman images and
// triangles, and only the compositing of those is timed. The converted layers point into pixels
// the workspace keeps alive, so the workspace must outlive them.
constexpr int kW = 1080, kH = 1920;
// As the app's scenes: assets at 200 pixels per unit seen by a camera at 192.
constexpr float kAssetPixelsPerUnit = 200;
constexpr float kOrthographicSize = 5;  // 1920 / 10 = 192 pixels per unit

Ref<Picture> pattern(int w, int h, uint32_t seed, bool disc) {
    Ref<Picture> p = Picture::create(w, h);
    auto& px = p->rawMutable();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps modulo 2^32, so the same seed gives the same noise on each
            // run. The shift by 26 below keeps the top six bits, a value from 0 to 63.
            seed = seed * 1664525u + 1013904223u;
            uint8_t* c = px.data() + (static_cast<size_t>(y) * w + x) * 4;
            c[0] = static_cast<uint8_t>(x * 255 / w);
            c[1] = static_cast<uint8_t>(y * 255 / h);
            c[2] = static_cast<uint8_t>(seed >> 26);
            float dx = static_cast<float>(x) / w - 0.5f, dy = static_cast<float>(y) / h - 0.5f;
            // The test reads as (!disc || inside) ? 255 : 0. The limit 0.2 is a squared radius,
            // about 0.447 of the side, so a 256 pixel disc reaches some 114 pixels from its
            // centre.
            c[3] = !disc || dx * dx + dy * dy < 0.2f ? 255 : 0;
        }
    p->apply();
    return p;
}

struct Workspace {
    // Declared before the renderer, so built first and destroyed last. The constructor gives the
    // engine the renderer's address, so a Workspace must stay where it was built.
    Engine engine;
    Renderer renderer;
    Ref<Picture> templ, photo;
    std::vector<Ref<Picture>> stickers;

    explicit Workspace(int threads) : engine(EngineOptions{kW, kH, 1.0 / 60, {}}), renderer(threads) {
        registerAllTypes();
        Log::setQuiet(true);
        engine.renderStage = &renderer;
        Node* cam = engine.scene().createNode("Main Camera");
        cam->transform.setLocalPosition({0, 0, -10});
        cam->add<Camera>()->orthographicSize = kOrthographicSize;
        // A template a little larger than the screen, scaled down to it as every real one is.
        templ = pattern(1125, 2000, 1, false);
        photo = pattern(1024, 1024, 2, false);
        // At 200 pixels per unit this is 5.625 x 10 units, which the camera's 192 turns into
        // exactly 1080 x 1920.
        sprite("Template", templ, {0, 0, 5}, 0);
        Node* p = sprite("Photo", photo, {0, 0.5f, 4}, 30);
        p->get<SpriteRenderer>()->setShader("Custom/Overlay");
        for (int i = 0; i < 10; ++i) {
            stickers.push_back(pattern(256, 256, 10 + i, true));
            // Four columns from x = -1.8 and three rows from y = -3.1. Sticker 5 lands in column
            // 1, row 1, at (-0.6, -0.5) with depth 2.95 and angle 185. The 0.01 step gives each
            // sticker a depth of its own.
            sprite("Sticker", stickers.back(), {-1.8f + (i % 4) * 1.2f, -3.1f + (i / 4) * 2.6f, 3.0f - i * 0.01f},
                   i * 37.0f);
        }
        for (int i = 0; i < 5; ++i) {
            Node* t = engine.scene().createNode("Text");
            t->transform.setLocalPosition({0, -4.2f + i * 1.8f, 1});
            // The label is laid out in large units and shrunk: 800 x 120 becomes 4 x 0.6 units,
            // about 768 x 115 pixels in the frame.
            t->transform.setLocalScale({0.005f, 0.005f, 1});
            t->add<LayoutRect>()->setSize({800, 120});
            auto* label = t->add<TextLabel>();
            label->text = "Hello, little one " + std::to_string(i);
            label->fontSize = 72;
            label->alignment = TextLabel::HAlign::Center;
        }
        for (int i = 0; i < 4; ++i) {
            Node* o = engine.scene().createNode("Outline");
            auto* line = o->add<LineRenderer>();
            float x = -2 + i * 1.0f, y = -1 + i * 0.5f;
            line->positions = {{x, y, 0}, {x + 0.8f, y, 0}, {x + 0.8f, y + 0.8f, 0}, {x, y + 0.8f, 0}};
            // Four points give three sides; the loop adds the fourth. A width of 0.02 units is
            // nearly 4 pixels.
            line->loop = true;
            line->startWidth = line->endWidth = 0.02f;
        }
        // One whole engine frame before any timing. The benchmarks then call the renderer
        // themselves and never step the engine again.
        engine.frame(InputState{});
    }
    Node* sprite(const char* name, const Ref<Picture>& pic, const Vec3& pos, float angle) {
        Node* n = engine.scene().createNode(name);
        n->transform.setLocalPosition(pos);
        n->transform.setLocalAngleZ(angle);
        // The pivot is the middle of the picture, so the position given is its centre and the turn
        // is about that centre.
        n->add<SpriteRenderer>()->setSprite(Sprite::create(pic, Rect(0, 0, float(pic->width()), float(pic->height())),
                                                           {0.5f, 0.5f}, kAssetPixelsPerUnit));
        return n;
    }
};

// What moves from frame to frame: one sticker being dragged (the workspace while editing; the
// renderer samples the layers that stayed put only once), or every layer by a tenth of a pixel
// (nothing can be kept: the renderer's raw speed).
enum class Motion { OneSticker, Everything };

void renderWorkspace(benchmark::State& state, int threads, Motion motion) {
    Workspace w(threads);
    std::vector<Node*> nodes;
    // The camera is left out: moved along with the rest, it would cancel their motion in the
    // picture. The plain pointers stay good because no node is created or destroyed during the
    // run.
    for (auto& root : w.engine.scene().roots())
        if (root->name != "Main Camera") nodes.push_back(root.get());
    Node* dragged = nullptr;
    for (Node* n : nodes)
        if (!dragged && n->name == "Sticker") dragged = n;
    std::vector<Vec3> start;
    for (Node* n : nodes) start.push_back(n->transform.localPosition());
    // Relies on the workspace having made at least one node named "Sticker".
    const Vec3 dragStart = dragged->transform.localPosition();
    int frame = 0;
    for (auto _ : state) {
        // A new place every frame for a thousand frames, so nothing that moves is ever where it was.
        const float t = float(frame++ % 1000);
        if (motion == Motion::OneSticker) {
            // Counted from the start position, so rounding does not add up over the frames. A step
            // is 0.384 pixels across and 0.192 along y, and the thousandth frame is about 2 units
            // from the start.
            dragged->transform.setLocalPosition(dragStart + Vec3{0.002f * t, 0.001f * t, 0});
        } else {
            // 0.0005 units at 192 pixels per unit is 0.096 pixels a frame, at most about 96 pixels
            // before the count wraps.
            for (size_t i = 0; i < nodes.size(); ++i)
                nodes[i]->transform.setLocalPosition(start[i] + Vec3{0.0005f * t, 0, 0});
        }
        w.renderer.renderFrame(w.engine);
        benchmark::DoNotOptimize(w.renderer.frame().data());
    }
}

void BM_RenderWorkspaceFrame(benchmark::State& state) { renderWorkspace(state, 2, Motion::OneSticker); }
// Wall-clock time, because work done on the pool's threads would be missing from the main thread's
// CPU time.
BENCHMARK(BM_RenderWorkspaceFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_RenderWorkspaceFrame1Thread(benchmark::State& state) { renderWorkspace(state, 1, Motion::OneSticker); }
BENCHMARK(BM_RenderWorkspaceFrame1Thread)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_RenderWorkspaceFrameAllMoving(benchmark::State& state) { renderWorkspace(state, 2, Motion::Everything); }
BENCHMARK(BM_RenderWorkspaceFrameAllMoving)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_RenderWorkspaceFrameAllMoving1Thread(benchmark::State& state) { renderWorkspace(state, 1, Motion::Everything); }
BENCHMARK(BM_RenderWorkspaceFrameAllMoving1Thread)->Unit(benchmark::kMillisecond)->UseRealTime();

// One renderer layer as pixman sees it: the source with the inverse map (transparent outside, so
// the quad's edges fade as the renderer's do), the operator, and the frame box it may touch.
struct PixmanLayer {
    pixman_image_t* source = nullptr;  // a solid fill for coverage and polygons
    pixman_image_t* mask = nullptr;    // coverage of text
    pixman_op_t op = PIXMAN_OP_OVER;
    // Half-open and already clipped to the frame: x1 and y1 are the first column and row outside.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<pixman_triangle_t> triangles;  // polygons
};

// Pixman asks where in the source a destination pixel comes from, so the source-to-frame map is
// inverted here; its determinant must not be zero. With a = d = 2, b = c = 0 and tx = 10, the
// scale becomes 0.5 and the shift -5, so frame x 30 reads source x 10. The identity set first
// supplies the bottom row 0, 0, 1.
pixman_transform_t inverseOf(const Affine2& m) {
    const double det = double(m.a) * m.d - double(m.b) * m.c;
    const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(ia), t.matrix[0][1] = pixman_double_to_fixed(ic);
    t.matrix[0][2] = pixman_double_to_fixed(-(ia * m.tx + ic * m.ty));
    t.matrix[1][0] = pixman_double_to_fixed(ib), t.matrix[1][1] = pixman_double_to_fixed(id);
    t.matrix[1][2] = pixman_double_to_fixed(-(ib * m.tx + id * m.ty));
    return t;
}

// The images made here belong to the caller, who must unref them, since PixmanLayer has no
// destructor. They wrap the operations' pixels without copying, so those pixels must stay in place
// while the layers are in use.
std::vector<PixmanLayer> layersOf(const std::vector<DrawOp>& ops) {
    std::vector<PixmanLayer> layers;
    for (const DrawOp& op : ops) {
        PixmanLayer l;
        const Color32 c = Color32::from(op.tint);
        // Pixman takes solid colours premultiplied and 16 bits wide. Multiplying by 257 takes 255
        // to 65535 exactly; red 128 at alpha 128 gives 64, then 16448.
        pixman_color_t fill{uint16_t(c.r * c.a / 255 * 257), uint16_t(c.g * c.a / 255 * 257),
                            uint16_t(c.b * c.a / 255 * 257), uint16_t(c.a * 257)};
        // An inside-out box, so the first point sets all four sides. With no points it stays
        // inside out and is skipped when drawing.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        auto extend = [&](Vec2 p) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y),
            maxY = std::max(maxY, p.y);
        };
        if (op.kind == DrawOp::Kind::Polygon) {
            l.source = pixman_image_create_solid_fill(&fill);
            auto fx = [](float v) { return pixman_double_to_fixed(v); };
            const auto& q = op.polygon;
            // A fan around the first point: four corners give triangles 0-1-2 and 0-2-3. Writing k
            // + 1 < size avoids the unsigned wrap that size - 1 would have on an empty polygon.
            for (size_t k = 1; k + 1 < q.size(); ++k)
                l.triangles.push_back(
                    {{fx(q[0].x), fx(q[0].y)}, {fx(q[k].x), fx(q[k].y)}, {fx(q[k + 1].x), fx(q[k + 1].y)}});
            for (const Vec2& p : q) extend(p);
        } else {
            const SourceImage& s = op.source;
            const bool coverage = s.a8 != nullptr;
            pixman_image_t* img = coverage ? pixman_image_create_bits(
                                                 PIXMAN_a8, s.width, s.height,
                                                 reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(s.a8)), s.strideBytes)
                                           : pixman_image_create_bits(PIXMAN_a8r8g8b8, s.width, s.height,
                                                                      const_cast<uint32_t*>(s.argb), s.strideBytes);
            pixman_transform_t t = inverseOf(op.sourceToFrame);
            // Pixman copies the transform, so the local may go out of scope.
            pixman_image_set_transform(img, &t);
            pixman_image_set_filter(
                img, op.filter == FilterMode::Point ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
            if (coverage) {
                // Text is a solid colour seen through its coverage, so the image becomes the mask
                // and the operator stays OVER.
                l.source = pixman_image_create_solid_fill(&fill);
                l.mask = img;
            } else {
                l.source = img;
                l.op = op.blend == BlendMode::Overlay    ? PIXMAN_OP_OVERLAY
                       : op.blend == BlendMode::Multiply ? PIXMAN_OP_MULTIPLY
                       : op.blend == BlendMode::Screen   ? PIXMAN_OP_SCREEN
                                                         : PIXMAN_OP_OVER;
            }
            // A turned picture's box comes from all four corners, as any of them may be the
            // outermost.
            for (Vec2 p :
                 {Vec2{0, 0}, Vec2{float(s.width), 0}, Vec2{float(s.width), float(s.height)}, Vec2{0, float(s.height)}})
                extend(op.sourceToFrame.apply(p));
        }
        // Rounded outwards so that partly covered edge pixels are included: 10.2 to 50.7 becomes
        // 10 to 51.
        l.x0 = std::max(0, int(std::floor(minX))), l.y0 = std::max(0, int(std::floor(minY)));
        l.x1 = std::min(kW, int(std::ceil(maxX))), l.y1 = std::min(kH, int(std::ceil(maxY)));
        layers.push_back(std::move(l));
    }
    return layers;
}

// The frame in the renderer's bands, each drawing every layer's box within its rows.
void pixmanOnly(benchmark::State& state, int threads) {
    Workspace w(threads);
    // Fills the list that lastOps returns, which the layers are made from.
    w.renderer.renderFrame(w.engine);
    std::vector<PixmanLayer> layers = layersOf(w.renderer.lastOps());
    std::vector<uint32_t> frame(static_cast<size_t>(kW) * kH);
    WorkerPool pool(threads);
    // Two threads give 8 bands of 240 rows, one thread 4 bands of 480.
    const int bands = threads * 4;
    const uint32_t background = 0xff000000u;
    std::function<void(int)> band = [&](int b) {
        // Multiplying before dividing makes each band end where the next begins, with no gap or
        // overlap. Bands write only their own rows, so they need no lock.
        const int y0 = kH * b / bands, y1 = kH * (b + 1) / bands;
        uint32_t* rows = frame.data() + size_t(y0) * kW;
        pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, y1 - y0, rows, kW * 4);
        // The stride here counts 32-bit words, while the image above takes it in bytes.
        pixman_fill(rows, kW, 32, 0, 0, kW, y1 - y0, background);
        for (const PixmanLayer& l : layers) {
            const int top = std::max(l.y0, y0), bottom = std::min(l.y1, y1);
            if (bottom <= top || l.x1 <= l.x0) continue;
            if (!l.triangles.empty()) {
                // A copy, because the layers are shared by bands running at the same time. The
                // shift makes the points relative to the band: y = 250 in the band from 240
                // becomes 10.
                std::vector<pixman_triangle_t> shifted = l.triangles;
                const pixman_fixed_t dy = pixman_int_to_fixed(y0);
                for (auto& t : shifted) t.p1.y -= dy, t.p2.y -= dy, t.p3.y -= dy;
                pixman_composite_triangles(PIXMAN_OP_OVER, l.source, dst, PIXMAN_a8, 0, 0, 0, 0, int(shifted.size()),
                                           shifted.data());
                continue;
            }
            // Source and mask are addressed in frame coordinates, which their transforms expect;
            // only the destination is relative to the band. For rows 100 to 300 in the band 240 to
            // 480, sampling starts at frame row 240 and 60 rows go to band row 0.
            pixman_image_composite32(l.op, l.source, l.mask, dst, l.x0, top, l.x0, top, l.x0, top - y0, l.x1 - l.x0,
                                     bottom - top);
        }
        // Frees only the wrapper; the rows belong to frame.
        pixman_image_unref(dst);
    };
    // Each pass refills the background and samples every layer again, so the all-moving renderer
    // runs are the closest match.
    for (auto _ : state) {
        pool.run(bands, band);
        benchmark::DoNotOptimize(frame.data());
    }
    for (auto& l : layers) {
        pixman_image_unref(l.source);
        if (l.mask) pixman_image_unref(l.mask);
    }
}

void BM_RenderWorkspaceFramePixmanOnly(benchmark::State& state) { pixmanOnly(state, 2); }
BENCHMARK(BM_RenderWorkspaceFramePixmanOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_RenderWorkspaceFramePixmanOnly1Thread(benchmark::State& state) { pixmanOnly(state, 1); }
BENCHMARK(BM_RenderWorkspaceFramePixmanOnly1Thread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace gz
