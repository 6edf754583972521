// The Scan blend: a photo drawn through the template's own look. On the real templates: nothing of
// the photo outside the imaging sector, no colour beyond the template's, the photo's shapes still
// there. On small made-up looks: the feathered border, the eraser's alpha, the band count.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/render/ScanLook.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorkerPool.h"
#include "support/EngineFixture.h"

namespace gz::test {
namespace {

// CIELAB chroma of an sRGB colour (D65).
float chroma(Color32 c) {
    auto linear = [](uint8_t v) {
        const float s = float(v) / 255.0f;
        return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
    };
    const float r = linear(c.r), g = linear(c.g), b = linear(c.b);
    const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    const float a = 500 * (f(x) - f(y)), bb = 200 * (f(y) - f(z));
    return std::sqrt(a * a + bb * bb);
}

float luminance(Color32 c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

float percentile95(std::vector<float> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() * 95 / 100];
}

// A photo no template has the colours of: a red and blue football shirt under a face.
Ref<Picture> shirtAndFace(int w, int h) {
    Ref<Picture> p = Picture::create(w, h);
    std::vector<Color32> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float fx = float(x) - float(w) * 0.5f, fy = float(y) - float(h) * 0.68f;  // rows from the bottom
            Color32 c = x < w / 2 ? Color32(220, 20, 30) : Color32(20, 40, 220);
            if (fx * fx + fy * fy < float(h * h) * 0.07f) c = Color32(232, 182, 140);
            for (float eye : {-0.09f, 0.09f}) {
                const float ex = fx - eye * float(w), ey = fy - float(h) * 0.05f;
                if (ex * ex + ey * ey < float(h * h) * 0.0012f) c = Color32(30, 25, 20);
            }
            px[size_t(y) * w + x] = c;
        }
    p->setPixels32(px);
    p->apply();
    return p;
}

class ScanOnTemplates : public EngineFixture {
protected:
    ScanOnTemplates() {
        // The template's own pixels, one to one: 1080 x 1440 at 200 pixels per unit.
        screenWidth = 1080;
        screenHeight = 1440;
    }
    void SetUp() override {
        EngineFixture::SetUp();
        addCamera(3.6f)->background = Color(0, 0, 0, 1);
    }
    Ref<Picture> frame() {
        renderer->renderFrame(*engine);
        return renderer->frameAsPicture();
    }
};

TEST_F(ScanOnTemplates, ThePhotoStaysInTheSectorTakesTheTemplatesTonesAndKeepsItsShapes) {
    for (const char* name : {"usg_classic", "usg_warm", "usg_wide", "usg_sepia", "usg_night"}) {
        SCOPED_TRACE(name);
        std::string error;
        auto* sprite =
            dynamic_cast<Sprite*>(Assets::load(std::string("templates/") + name + ".png", typeid(Sprite), error));
        ASSERT_TRUE(sprite) << error;
        auto look = ScanLook::of(sprite->picture().get());
        ASSERT_TRUE(look) << "the template carries its look";
        Node* templ = makeNode("Template", {0, 0, 5});
        templ->add<SpriteRenderer>()->setSprite(Ref<Sprite>(sprite));
        Ref<Picture> alone = frame();

        // 600 x 480 template pixels around (540, 420) from the top-left: across the sector's edges
        // near its top, the face inside.
        const int pw = 600, ph = 480;
        Ref<Picture> photo = shirtAndFace(pw, ph);
        Node* item = makeNode("Photo", {0, 1.5f, 4});
        auto* r = item->add<SpriteRenderer>();
        r->setSprite(Sprite::create(photo, Rect(0, 0, float(pw), float(ph)), {0.5f, 0.5f}, 200));
        r->setShader("Custom/Scan");
        Ref<Picture> scanned = frame();

        std::vector<float> templateChroma, photoChroma;
        double sumP = 0, sumS = 0, sumPP = 0, sumSS = 0, sumPS = 0;
        int outsideChanged = 0, compared = 0;
        for (int y = 0; y < 1440; ++y)
            for (int x = 0; x < 1080; ++x) {
                const int fromTop = 1439 - y;
                const uint8_t sector = look->sector[size_t(fromTop) * 1080 + x];
                const Color32 a = alone->getPixel32(x, y), b = scanned->getPixel32(x, y);
                if (sector == 0) {
                    outsideChanged += !(a == b);
                    continue;
                }
                if (sector == 255) templateChroma.push_back(chroma(a));
                const int px = x - 240, py = fromTop - 180;  // in the photo, rows from the top
                if (px < 0 || py < 0 || px >= pw || py >= ph) continue;
                photoChroma.push_back(chroma(b));
                // Well inside the photo's feathered border: its shapes should read.
                if (sector == 255 && px > 80 && px < pw - 80 && py > 80 && py < ph - 80) {
                    const float p = luminance(photo->getPixel32(px, ph - 1 - py)), s = luminance(b);
                    sumP += p, sumS += s, sumPP += p * p, sumSS += s * s, sumPS += p * s;
                    ++compared;
                }
            }
        EXPECT_EQ(outsideChanged, 0) << "pixels outside the sector that the photo changed";
        ASSERT_GT(compared, 10000);
        EXPECT_LE(percentile95(photoChroma), percentile95(templateChroma) + 2.0f)
            << "95th-percentile CIELAB chroma of the photo against the template's";
        const double n = compared, cov = sumPS / n - sumP / n * sumS / n;
        const double corr = cov / std::sqrt((sumPP / n - sumP / n * sumP / n) * (sumSS / n - sumS / n * sumS / n));
        EXPECT_GT(corr, 0.6) << "the photo's light and dark survive the speckle and the softening";

        item->destroy();
        templ->destroy();
        step();
    }
}

// On a screen that shows the template at half its size the layer is made coarser; still nothing of
// the photo lands where the sector is empty (a frame pixel away from its edge, for the resampling).
TEST_F(ScanOnTemplates, AtHalfSizeOnScreenNothingLandsOutsideTheSectorEither) {
    Camera::main()->setOrthographicSize(7.2f);
    for (const char* name : {"usg_classic", "usg_sepia"}) {
        SCOPED_TRACE(name);
        std::string error;
        auto* sprite =
            dynamic_cast<Sprite*>(Assets::load(std::string("templates/") + name + ".png", typeid(Sprite), error));
        ASSERT_TRUE(sprite) << error;
        auto look = ScanLook::of(sprite->picture().get());
        ASSERT_TRUE(look);
        Node* templ = makeNode("Template", {0, 0, 5});
        templ->add<SpriteRenderer>()->setSprite(Ref<Sprite>(sprite));
        Ref<Picture> alone = frame();
        Node* item = makeNode("Photo", {0, 1.5f, 4});
        auto* r = item->add<SpriteRenderer>();
        Ref<Picture> photo = shirtAndFace(600, 480);
        r->setSprite(Sprite::create(photo, Rect(0, 0, 600, 480), {0.5f, 0.5f}, 200));
        r->setShader("Custom/Scan");
        Ref<Picture> scanned = frame();
        // The template covers frame pixels 270..809 across and 360..1079 up, two template pixels each.
        int changedOutside = 0, changedInside = 0;
        for (int y = 360; y < 1080; ++y)
            for (int x = 270; x < 810; ++x) {
                const int tx = (x - 270) * 2, ty = (1079 - y) * 2;
                bool empty = true;
                for (int dy = -2; dy <= 3 && empty; ++dy)
                    for (int dx = -2; dx <= 3 && empty; ++dx) {
                        const int lx = std::clamp(tx + dx, 0, 1079), ly = std::clamp(ty + dy, 0, 1439);
                        empty = look->sector[size_t(ly) * 1080 + lx] == 0;
                    }
                const bool changed = !(alone->getPixel32(x, y) == scanned->getPixel32(x, y));
                (empty ? changedOutside : changedInside) += changed;
            }
        EXPECT_EQ(changedOutside, 0);
        EXPECT_GT(changedInside, 20000) << "the photo is there";
        item->destroy();
        templ->destroy();
        step();
    }
}

// A made-up look: flat speckle, a grey ramp, the sector everywhere or on one side.
std::shared_ptr<ScanLook> flatLook(int w, int h, int sectorFromX = 0) {
    auto look = std::make_shared<ScanLook>();
    look->width = w;
    look->height = h;
    for (uint32_t i = 0; i < 256; ++i) look->ramp[i] = 0xff000000u | i << 16 | i << 8 | i;
    look->grain.assign(size_t(w) * h, 128);
    look->sector.assign(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = sectorFromX; x < w; ++x) look->sector[size_t(y) * w + x] = 255;
    look->sectorBox = {sectorFromX, 0, w, h};
    return look;
}

struct Photo {
    int w, h;
    std::vector<uint32_t> argb;
    uint32_t& at(int x, int y) { return argb[size_t(y) * w + x]; }
};
Photo opaqueGrey(int w, int h) { return {w, h, std::vector<uint32_t>(size_t(w) * h, 0xff808080u)}; }

uint32_t alphaAt(const scan::Layer& layer, int x, int y) {
    if (x < layer.box.x0 || y < layer.box.y0 || x >= layer.box.x1 || y >= layer.box.y1) return 0;
    return layer.pixels[size_t(y - layer.box.y0) * layer.box.width() + (x - layer.box.x0)] >> 24;
}

scan::Layer scanned(Photo& photo, const Affine2& map, const ScanLook& look, int threads = 2) {
    WorkerPool pool(threads);
    scan::PreparedPhoto prepared;
    scan::prepare(photo.argb.data(), photo.w, photo.h, prepared, &pool);
    scan::Layer layer;
    scan::render(prepared, map, look.width, look.height, look, layer, &pool);
    return layer;
}

TEST(ScanLayer, TheBorderFadesOverSeveralPercentOfThePhotoOnEverySide) {
    // 200 x 100 photo at (100, 100) of a 400 x 300 backdrop: a fade over 12 % of 100 pixels.
    auto look = flatLook(400, 300);
    Photo photo = opaqueGrey(200, 100);
    const scan::Layer layer = scanned(photo, {1, 0, 0, 1, 100, 100}, *look);
    struct Edge {
        const char* name;
        int x0, y0, dx, dy;  // the photo's outermost pixel on the middle line, and inward
    };
    for (const Edge& e : {Edge{"left", 100, 150, 1, 0}, Edge{"right", 299, 150, -1, 0}, Edge{"top", 200, 100, 0, 1},
                          Edge{"bottom", 200, 199, 0, -1}}) {
        SCOPED_TRACE(e.name);
        EXPECT_LT(alphaAt(layer, e.x0, e.y0), 20u) << "the photo's edge is nearly gone";
        EXPECT_EQ(alphaAt(layer, e.x0 - e.dx * 4, e.y0 - e.dy * 4), 0u) << "nothing beyond the softening";
        uint32_t last = 0;
        for (int i = 0; i <= 20; ++i) {
            const uint32_t a = alphaAt(layer, e.x0 + e.dx * i, e.y0 + e.dy * i);
            EXPECT_GE(a + 1, last) << "rises smoothly, step " << i;  // within a rounding
            last = a;
        }
        EXPECT_GT(alphaAt(layer, e.x0 + e.dx * 6, e.y0 + e.dy * 6), 60u) << "halfway up by half the fade";
        EXPECT_EQ(alphaAt(layer, e.x0 + e.dx * 20, e.y0 + e.dy * 20), 255u) << "whole past the fade";
    }
}

TEST(ScanLayer, TheErasersAlphaAndTheSectorBothTakeThePhotoAway) {
    // The sector is the right half of the backdrop; the eraser took a square out of the middle.
    auto look = flatLook(400, 300, 200);
    Photo photo = opaqueGrey(200, 100);
    for (int y = 40; y < 60; ++y)
        for (int x = 90; x < 110; ++x) photo.at(x, y) = 0;
    const scan::Layer layer = scanned(photo, {1, 0, 0, 1, 100, 100}, *look);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(alphaAt(layer, x, y), 0u) << "outside the sector at " << x << ", " << y;
    EXPECT_EQ(alphaAt(layer, 200, 150), 0u) << "the erased square, at the sector's edge";
    EXPECT_EQ(alphaAt(layer, 205, 150), 0u) << "the erased square";
    EXPECT_EQ(alphaAt(layer, 250, 150), 255u) << "the photo beside it";
}

TEST(ScanLayer, TonesComeOnlyFromTheRampAndTheWorkerCountChangesNoByte) {
    auto look = flatLook(300, 300);
    // A warm ramp: every colour of the layer lies on it, whatever the photo's.
    for (uint32_t i = 0; i < 256; ++i) look->ramp[i] = 0xff000000u | i << 16 | (i * 3 / 4) << 8 | (i / 2);
    Photo photo{120, 120, {}};
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            photo.argb.push_back(0xff000000u | uint32_t(x * 2) << 16 | uint32_t(255 - y * 2) << 8 |
                                 uint32_t((x + y) % 256));
    const Affine2 turned{0.9f, 0.4f, -0.4f, 0.9f, 120, 60};
    const scan::Layer one = scanned(photo, turned, *look, 1), three = scanned(photo, turned, *look, 3);
    EXPECT_EQ(one.pixels, three.pixels);
    int opaque = 0;
    for (uint32_t v : one.pixels) {
        if (v >> 24 != 255) continue;
        ++opaque;
        const uint32_t r = (v >> 16) & 255, g = (v >> 8) & 255, b = v & 255;
        ASSERT_EQ(g, r * 3 / 4);
        ASSERT_EQ(b, r / 2);
    }
    EXPECT_GT(opaque, 5000);
}

}  // namespace
}  // namespace gz::test
