#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/Redraw.h"
#include "platform/render/BlendKernels.h"
#include "platform/render/Camera.h"
#include "platform/render/Drawable.h"
#include "platform/render/WorkerPool.h"

namespace gz {
namespace {
Renderer* currentRenderer = nullptr;
// Rows a capture draws and reads back at a time.
constexpr int kCaptureRunRows = 48;

struct Item {
    Drawable* drawable;
    int order;
    float z;
    size_t tree;
};

void gather(Node& n, uint32_t layers, std::vector<Item>& out, size_t& tree) {
    if (n.isDestroyed() || !n.activeInHierarchy()) return;
    for (auto& c : n.components()) {
        auto* d = dynamic_cast<Drawable*>(c.get());
        if (d && d->isActiveAndEnabled() && d->inLayers(layers)) out.push_back({d, d->sortingOrder, 0, tree++});
    }
    for (size_t i = 0; i < n.childCount(); ++i) gather(*n.child(i), layers, out, tree);
}

// Premultiplied ARGB32 rows from the top (`stride` pixels apart) to straight-alpha RGBA rows from the
// bottom: `count` rows into `raw` of a picture `height` rows high, the first of them its row `y0`
// from the top.
void convertRows(const uint32_t* frame, int stride, int width, int height, int y0, int count, uint8_t* raw) {
    const int y1 = y0 + count;
    for (int y = y0; y < y1; ++y) {
        const uint32_t* row = frame + static_cast<size_t>(y - y0) * stride;
        uint8_t* out = raw + static_cast<size_t>(height - 1 - y) * width * 4;
        int x = 0;
#if defined(__SSE2__)
        // Four opaque pixels at a time: only red and blue change places.
        const __m128i alpha = _mm_set1_epi32(int(0xff000000u)), greenAlpha = _mm_set1_epi32(int(0xff00ff00u));
        const __m128i low = _mm_set1_epi32(0xff);
        for (; x + 4 <= width; x += 4, out += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, alpha), alpha)) != 0xffff) {
                for (int k = 0; k < 4; ++k) {
                    const Color32 c = unpremultiply(row[x + k]);
                    out[k * 4] = c.r, out[k * 4 + 1] = c.g, out[k * 4 + 2] = c.b, out[k * 4 + 3] = c.a;
                }
                continue;
            }
            const __m128i swapped = _mm_or_si128(
                _mm_and_si128(v, greenAlpha),
                _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low), _mm_slli_epi32(_mm_and_si128(v, low), 16)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), swapped);
        }
#endif
        for (; x < width; ++x, out += 4) {
            const uint32_t v = row[x];
            if (v >> 24 == 255) {  // most of a frame: no division
                out[0] = uint8_t(v >> 16), out[1] = uint8_t(v >> 8), out[2] = uint8_t(v), out[3] = 255;
                continue;
            }
            Color32 c = unpremultiply(v);
            out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
        }
    }
}

// The whole frame as a picture, in bands of rows on the compositor's workers. Not applied: what it
// is for decides whether it is drawn.
Ref<Picture> pictureOf(const uint32_t* frame, int width, int height, WorkerPool& workers) {
    Ref<Picture> p = Picture::createForOverwrite(width, height, PixelFormat::RGBA8);
    uint8_t* raw = p->rawMutable().data();
    const int bands = workers.size() * 2;
    workers.run(bands, [&](int band) {
        const int y0 = height * band / bands, y1 = height * (band + 1) / bands;
        convertRows(frame + static_cast<size_t>(y0) * width, width, width, height, y0, y1 - y0, raw);
    });
    return p;
}
}  // namespace

Renderer::Renderer(int threads) : compositor_(std::make_unique<Compositor>(threads)) { currentRenderer = this; }

Renderer::~Renderer() {
    if (currentRenderer == this) currentRenderer = nullptr;
}

Renderer* Renderer::current() { return currentRenderer; }

void Renderer::fillSides(const Camera& camera, int viewX, int viewWidth) {
    const uint32_t side = blend::pixelOf(blend::premultiply(camera.background));
    for (int y = 0; y < frameHeight_; ++y) {
        uint32_t* row = frame_.data() + static_cast<size_t>(y) * frameWidth_;
        std::fill(row, row + viewX, side);
        std::fill(row + viewX + viewWidth, row + frameWidth_, side);
    }
}

// A light ring with a dark rim, so it shows on light and dark controls alike.
void Renderer::drawRing(const Rect& viewPx, int viewX, int viewWidth) {
    constexpr int kWidth = 3;
    const int x0 = std::clamp(static_cast<int>(std::floor(viewPx.x)) - kWidth, 0, viewWidth - 1);
    const int x1 = std::clamp(static_cast<int>(std::ceil(viewPx.xMax())) + kWidth, 0, viewWidth - 1);
    // View pixels count from the bottom; frame rows from the top.
    const int top = std::clamp(frameHeight_ - 1 - static_cast<int>(std::ceil(viewPx.yMax())) - kWidth, 0, frameHeight_ - 1);
    const int bottom = std::clamp(frameHeight_ - 1 - static_cast<int>(std::floor(viewPx.y)) + kWidth, 0, frameHeight_ - 1);
    for (int y = top; y <= bottom; ++y) {
        uint32_t* row = frame_.data() + static_cast<size_t>(y) * frameWidth_ + viewX;
        const int fromEdgeY = std::min(y - top, bottom - y);
        for (int x = x0; x <= x1; ++x) {
            const int fromEdge = std::min({fromEdgeY, x - x0, x1 - x});
            if (fromEdge > kWidth) continue;
            row[x] = fromEdge == 0 || fromEdge == kWidth ? 0xff1a1a1au : 0xffffd27au;
        }
    }
}

void Renderer::renderView(Engine& engine, const Camera& camera, uint32_t* frame, int width, int height,
                          uint32_t layers, int firstRow, int rowCount, int strideBytes) {
    std::vector<Item> items;
    size_t tree = 0;
    for (auto& r : engine.scene().roots()) gather(*r, layers, items, tree);
    for (auto& it : items) it.z = it.drawable->transform().position().z;
    // Sorting order first, then far to near (larger z first), then tree order.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        return a.tree < b.tree;
    });
    ops_.clear();
    DrawContext ctx{camera.worldToFrame(width, height), static_cast<float>(height) / camera.viewHeight(), width, height,
                    &ops_, &compositor_->workers()};
    for (auto& it : items) it.drawable->collect(ctx);
    if (rowCount <= 0) firstRow = 0, rowCount = height;
    if (screen_ != Screen::None && firstRow == 0 && rowCount == height)
        compositor_->renderChanges(frame, width, height, strideBytes > 0 ? strideBytes : width * 4, camera.background,
                                   ops_, screen_ == Screen::All, bands);
    else
        compositor_->renderRows(frame, width, height, firstRow, rowCount, strideBytes > 0 ? strideBytes : width * 4,
                                camera.background, ops_, bands, /*once: a capture*/ bool(rowsDone_), rowsDone_);
}

void Renderer::renderFrame(Engine& engine) {
    Camera* cam = Camera::main();
    // The frame is the whole screen; the view may be a centred column of it (Engine::screenWidth).
    int w = engine.windowWidth(), h = engine.screenHeight();
    const int viewX = engine.viewOffsetX(), viewW = engine.screenWidth();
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
        // Only what changed is drawn again, unless the whole frame is asked for or last frame's
        // focus ring is to be drawn over.
        screen_ = drawnMarks_ == 0 || cam != drawnCamera_ || bands != drawnBands_ || ringDrawn_ ? Screen::All
                                                                                                : Screen::Changes;
        drawnMarks_ = marks;
        drawnCamera_ = cam;
        drawnBands_ = bands;
        if (viewW == w) {
            renderView(engine, *cam, frame_.data(), w, h, cam->layerMask);
        } else {
            fillSides(*cam, viewX, viewW);
            renderView(engine, *cam, frame_.data() + viewX, viewW, h, cam->layerMask, 0, 0, w * 4);
        }
        screen_ = Screen::None;
        ringDrawn_ = engine.focusRing().has_value();
        if (ringDrawn_) drawRing(*engine.focusRing(), viewX, viewW);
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
    Ref<Picture> p = pictureOf(frame_.data(), frameWidth_, frameHeight_, compositor_->workers());
    p->apply();
    return p;
}

Ref<Picture> Renderer::capture(Engine& engine, const Camera& camera, int width, int height, uint32_t layers,
                              int firstRow, int rowCount) {
    if (rowCount <= 0) firstRow = 0, rowCount = height;
    if (firstRow < 0 || firstRow + rowCount > height) return {};
    // Each run of rows is drawn into a buffer of its worker's and read back while still in cache;
    // runs of a few dozen rows stay there.
    Ref<Picture> p = Picture::createForOverwrite(width, rowCount, PixelFormat::RGBA8);
    uint8_t* raw = p->rawMutable().data();
    rowsDone_ = [&](int from, int count, const uint32_t* rows, int strideBytes) {
        convertRows(rows, strideBytes / 4, width, rowCount, from - firstRow, count, raw);
    };
    const int savedBands = bands;
    if (bands <= 0) bands = std::max(compositor_->captureThreads() * 4, rowCount / kCaptureRunRows);
    renderView(engine, camera, nullptr, width, height, layers, firstRow, rowCount);
    bands = savedBands;
    rowsDone_ = nullptr;
    return p;
}

}  // namespace gz
