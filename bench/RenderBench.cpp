// Picture upload, PNG writing and frame compositing at the sizes the app meets.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <filesystem>
#include <memory>

#include "BenchApp.h"
#include "app/App.h"
#include "app/Registration.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Compositor.h"
#include "platform/render/Picture.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Services.h"

namespace gz {
namespace {

uint32_t nextRandom(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// An exported composition: rendered at 1.5 times the screen from pictures of about screen size, so
// the template's speckle and the photo arrive magnified; dark surround, text-like strokes.
Ref<Picture> compositionFrame(int w, int h) {
    Ref<Picture> pic = Picture::create(w, h, PixelFormat::RGB8);
    std::vector<uint8_t>& px = pic->rawMutable();
    uint32_t seed = 12345;
    const int gw = w * 2 / 3 + 2, gh = h * 2 / 3 + 2;
    std::vector<float> grain(size_t(gw) * gh);
    for (float& g : grain) g = float(nextRandom(seed) & 0xffff) / 65535.0f;
    auto sample = [&](float x, float y) {
        int x0 = int(x), y0 = int(y);
        float fx = x - float(x0), fy = y - float(y0);
        const float* r0 = &grain[size_t(y0) * gw + x0];
        const float* r1 = r0 + gw;
        return (r0[0] * (1 - fx) + r0[1] * fx) * (1 - fy) + (r1[0] * (1 - fx) + r1[1] * fx) * fy;
    };
    const float cx = float(w) * 0.5f, cy = float(h) * 0.92f;  // the fan's apex near the top
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float v = 6 + 10.0f * float(y) / float(h);
            float r = v, g = v, b = v;
            float dx = float(x) - cx, dy = cy - float(y);
            float dist = std::sqrt(dx * dx + dy * dy);
            if (dy > 0 && std::fabs(std::atan2(dx, dy)) < 0.6f && dist > float(h) * 0.08f && dist < float(h) * 0.7f) {
                float speckle = sample(float(x) * 0.6666f, float(y) * 0.6666f);
                float depth = 1.0f - dist / (float(h) * 0.7f);
                r = g = b = 30 + 170 * speckle * speckle * (0.3f + 0.7f * depth);
                if (std::fabs(dx) < float(w) * 0.25f && dist > float(h) * 0.25f && dist < float(h) * 0.5f) {
                    float u = float(x) / float(w), t = float(y) / float(h);
                    float n = 6 * sample(float(x) * 0.6666f + 0.5f, float(y) * 0.6666f);
                    r = (r + 128 + 90 * std::sin(u * 7 + t * 3) + 20 * std::sin(u * 40) * std::cos(t * 33) + n) * 0.5f;
                    g = (g + 110 + 80 * std::sin(u * 5 - t * 4 + 1) + n) * 0.5f;
                    b = (b + 100 + 70 * std::cos(u * 6 + t * 8) + n) * 0.5f;
                }
            }
            if ((float(y) > float(h) * 0.95f || float(y) < float(h) * 0.06f) && (x / 7) % 5 != 4 && (y / 3) % 6 < 4 &&
                x % 97 < 60)
                r = g = b = 230;
            uint8_t* p = px.data() + (size_t(y) * w + x) * 3;
            p[0] = uint8_t(std::fmin(255.f, std::fmax(0.f, r)));
            p[1] = uint8_t(std::fmin(255.f, std::fmax(0.f, g)));
            p[2] = uint8_t(std::fmin(255.f, std::fmax(0.f, b)));
        }
    }
    return pic;
}

// The IDAT payload of a PNG file, and the filtered rows inflated from it.
size_t idatBytes(const std::vector<uint8_t>& png, std::vector<uint8_t>& filtered, size_t rawSize) {
    std::vector<uint8_t> stream;
    size_t total = 0;
    for (size_t pos = 8; pos + 12 <= png.size();) {
        uint32_t len =
            uint32_t(png[pos]) << 24 | uint32_t(png[pos + 1]) << 16 | uint32_t(png[pos + 2]) << 8 | png[pos + 3];
        if (std::memcmp(&png[pos + 4], "IDAT", 4) == 0) {
            stream.insert(stream.end(), png.begin() + long(pos + 8), png.begin() + long(pos + 8 + len));
            total += len;
        }
        pos += 12 + len;
    }
    filtered.resize(rawSize);
    uLongf n = uLongf(filtered.size());
    if (uncompress(filtered.data(), &n, stream.data(), uLong(stream.size())) != Z_OK) filtered.clear();
    filtered.resize(n);
    return total;
}

void BM_PictureApply1024(benchmark::State& state) {
    Ref<Picture> p = Picture::create(1024, 1024);
    uint32_t seed = 7;
    for (uint8_t& b : p->rawMutable()) b = uint8_t(nextRandom(seed));
    // A sticker's mix: mostly opaque, a transparent margin, soft edges.
    for (size_t i = 3; i < p->raw().size(); i += 4) {
        size_t pixel = i / 4, x = pixel % 1024, y = pixel / 1024;
        bool margin = x < 100 || x > 924 || y < 100 || y > 924;
        p->rawMutable()[i] = margin ? 0 : (x < 110 || x > 914) ? uint8_t(x * 13) : 255;
    }
    for (auto _ : state) {
        p->apply();
        benchmark::DoNotOptimize(p->premultiplied().data());
    }
    Resources::destroyAll();
}
BENCHMARK(BM_PictureApply1024)->Unit(benchmark::kMillisecond);

void encodeFrame(benchmark::State& state, int threads) {
    Ref<Picture> frame = compositionFrame(1620, 2880);
    std::vector<uint8_t> png;
    for (auto _ : state) {
        png = frame->encodePng(-1, threads);
        benchmark::DoNotOptimize(png.data());
    }
    // zlib's default level on the very rows our encoder filtered: the file must stay within 10%.
    std::vector<uint8_t> filtered;
    size_t ours = idatBytes(png, filtered, frame->raw().size() + frame->height());
    std::vector<uint8_t> reference(compressBound(uLong(filtered.size())));
    uLongf referenceSize = uLongf(reference.size());
    compress2(reference.data(), &referenceSize, filtered.data(), uLong(filtered.size()), Z_DEFAULT_COMPRESSION);
    state.counters["fileBytes"] = double(png.size());
    state.counters["sizeVsZlibDefault"] = double(png.size()) / double(png.size() - ours + referenceSize);
    Resources::destroyAll();
}

// In slices on the machine's cores (at most 8), and on one thread.
void BM_EncodePng1620x2880(benchmark::State& state) { encodeFrame(state, 0); }
BENCHMARK(BM_EncodePng1620x2880)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_EncodePngOneThread1620x2880(benchmark::State& state) { encodeFrame(state, 1); }
BENCHMARK(BM_EncodePngOneThread1620x2880)->Unit(benchmark::kMillisecond)->UseRealTime();

Ref<Picture> patternPicture(int w, int h, uint32_t seed, bool opaque) {
    Ref<Picture> p = Picture::create(w, h);
    std::vector<uint8_t>& px = p->rawMutable();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* c = px.data() + (size_t(y) * w + x) * 4;
            c[0] = uint8_t(x * 255 / w), c[1] = uint8_t(y * 255 / h), c[2] = uint8_t(nextRandom(seed) & 0x3f);
            float dx = float(x) / float(w) - 0.5f, dy = float(y) / float(h) - 0.5f;
            c[3] = opaque ? 255 : (dx * dx + dy * dy < 0.2f ? 255 : 0);
        }
    }
    p->apply();
    return p;
}

Affine2 placed(float degrees, float scale, Vec2 centre, Vec2 at) {
    float r = degrees * kDegToRad, c = std::cos(r) * scale, s = std::sin(r) * scale;
    return Affine2{1, 0, 0, 1, at.x, at.y} * Affine2{c, s, -s, c, 0, 0} * Affine2{1, 0, 0, 1, -centre.x, -centre.y};
}

void BM_CompositeLayers(benchmark::State& state) {
    const int w = 1080, h = 1920;
    Ref<Picture> backdrop = patternPicture(w, h, 1, true);
    Ref<Picture> photo = patternPicture(1024, 1024, 2, true);
    std::vector<Ref<Picture>> stickers;
    for (int i = 0; i < 10; ++i) stickers.push_back(patternPicture(256, 256, 10 + i, false));

    std::vector<DrawOp> ops;
    DrawOp back;
    back.source = SourceImage::of(*backdrop);
    ops.push_back(back);
    DrawOp overlay;
    overlay.source = SourceImage::of(*photo);
    overlay.sourceToFrame = placed(30, 1, {512, 512}, {540, 900});
    overlay.blend = BlendMode::Overlay;
    ops.push_back(overlay);
    for (int i = 0; i < 10; ++i) {
        DrawOp s;
        s.source = SourceImage::of(*stickers[i]);
        s.sourceToFrame = placed(float(i * 37), 0.8f + 0.05f * float(i), {128, 128},
                                 {150.0f + float(i % 4) * 250, 300.0f + float(i / 4) * 600});
        s.tint = i % 3 == 0 ? Color(1, 0.5f, 0.5f, 0.9f) : Color::white();
        ops.push_back(s);
    }
    for (int i = 0; i < 4; ++i) {
        DrawOp line;
        line.kind = DrawOp::Kind::Polygon;
        float y = 200.0f + float(i) * 400;
        line.polygon = {{100, y}, {980, y + 40}, {980, y + 46}, {100, y + 6}};
        line.tint = Color(1, 1, 1, 0.8f);
        ops.push_back(line);
    }
    std::vector<uint32_t> frame(size_t(w) * h);
    Compositor compositor(2);
    for (auto _ : state) {
        compositor.render(frame.data(), w, h, w * 4, Color::black(), ops);
        benchmark::DoNotOptimize(frame.data());
    }
    Resources::destroyAll();
}
BENCHMARK(BM_CompositeLayers)->Unit(benchmark::kMillisecond)->UseRealTime();

// The app's own scenes at 1080 x 1920 with two render workers, as a phone runs them, past their
// opening animations.
struct AppScene : BenchApp {
    explicit AppScene(const std::string& scene) : BenchApp(1080, 1920) { load(scene, 120); }
};

// A frame of the scene drawn in full (as when something on it changes): the frame hooks, gathering
// and compositing, with the samples of layers that stayed put kept from the frame before. The
// uncached run drops those first, as if every layer had moved.
void sceneFrame(benchmark::State& state, const std::string& scene, bool cached) {
    AppScene app(scene);
    for (auto _ : state) {
        app.renderer->invalidate();
        if (!cached) app.renderer->compositor().forget();
        app.engine->frame(InputState{});
        benchmark::DoNotOptimize(app.renderer->frame().data());
    }
}

[[maybe_unused]] const bool kSceneFrames = [] {
    for (bool cached : {true, false}) {
        for (const char* scene : {"MainMenu", "Start", "PictureSource", "dev/demo"}) {
            const std::string name =
                std::string(cached ? "BM_SceneFrame/" : "BM_SceneFrameUncached/") + scene + "_1080x1920";
            benchmark::RegisterBenchmark(name.c_str(),
                                         [scene, cached](benchmark::State& s) { sceneFrame(s, scene, cached); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    return true;
}();

// A frame in which nothing changed: the hooks run, the last frame stands.
void BM_IdleFrame1080x1920(benchmark::State& state) {
    AppScene app("MainMenu");
    const uint64_t drawn = app.renderer->framesDrawn();
    for (auto _ : state) app.engine->frame(InputState{});
    state.counters["framesDrawn"] = double(app.renderer->framesDrawn() - drawn);
    int nodes = 0;
    app.engine->scene().forEachNode([&](Node&) { ++nodes; });
    state.counters["nodes"] = nodes;
    state.counters["layers"] = double(app.renderer->lastOps().size());
}
BENCHMARK(BM_IdleFrame1080x1920)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What an export does: the demo scene rendered at 1.5 times the screen and read back as a picture,
// from the pictures alone (nothing the screen frames kept helps a size drawn once).
void BM_CaptureCamera1620x2880(benchmark::State& state) {
    AppScene app("dev/demo");
    for (auto _ : state) {
        state.PauseTiming();
        app.renderer->compositor().forget();
        state.ResumeTiming();
        Ref<Picture> shot = Camera::main()->capture(1620, 2880);
        benchmark::DoNotOptimize(shot.get());
        shot->destroy();
    }
}
BENCHMARK(BM_CaptureCamera1620x2880)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace gz
