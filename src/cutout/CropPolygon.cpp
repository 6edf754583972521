/*
 * Holds a crop frame as a centre and half extents in world units and turns it into shares of the
 * photo when the cut is confirmed. init must run first, since onFrame does nothing without it.
 * Each frame the remembered frame is restored if still due, then clamped, and only then are the
 * outline, collider and handle rebuilt from the result. Confirming stores the cut and its shares
 * in the manager, where restoreKeptFrame finds them when the screen opens again.
 */
#include "cutout/CropPolygon.h"

#include "framing/Drag.h"

#include <algorithm>
#include <cmath>

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Material.h"
#include "platform/render/PictureTransforms.h"

namespace gz {

namespace {

const Color kOutline = Color32{244, 85, 27, 255}.toColor();

}  // namespace

void CropPolygon::describe(TypeInfo<CropPolygon>& t) {
    t.field("sharedManager", &CropPolygon::sharedManager)
        .field("render", &CropPolygon::render)
        .field("scaleCircle", &CropPolygon::scaleCircle)
        .field("size", &CropPolygon::size)
        .field("cropCompleteEvent", &CropPolygon::cropCompleteEvent)
        .method("init", &CropPolygon::init)
        .method("getDataFromSprite", &CropPolygon::getDataFromSprite)
        .method("cropAndMoveImageToMaskedPlace", &CropPolygon::cropAndMoveImageToMaskedPlace);
}

void CropPolygon::init() {
    if (isInit) return;
    isInit = true;
    LineRenderer* l = node()->add<LineRenderer>();
    l->setWidths(0.05f, 0.05f);
    l->material().setShader(Material::kPlainShader);
    l->setColors(kOutline, kOutline);
    // Four corners and the first one again, which closes the outline; onFrame fills in the real
    // positions.
    l->setPositions(std::vector<Vec3>(5, Vec3{}));
    line = l;
    getDataFromSprite();
}

// Replaces the collider and the Drag instead of adding to them, so it can be called again after
// init.
void CropPolygon::getDataFromSprite() {
    if (auto* old = node()->get<BoxCollider>()) old->destroy();
    BoxCollider* box = node()->add<BoxCollider>();
    box->offset = {0, 0};
    box->size = {2 * size.x, 2 * size.y};
    collide = box;
    if (auto* old = node()->get<Drag>()) old->destroy();
    node()->add<Drag>();
}

void CropPolygon::clampToPhoto() {
    const float W = render->bounds().size.x;
    const float H = render->bounds().size.y;
    if (size.x > W * 0.5f)
        size.x = W * 0.5f;
    else if (size.x < W * 0.5f * kMinShare)
        size.x = W * 0.5f * kMinShare;
    if (size.y > H * 0.5f)
        size.y = H * 0.5f;
    else if (size.y < H * 0.5f * kMinShare)
        size.y = H * 0.5f * kMinShare;

    Vec3 p = transform().localPosition();
    if (p.x - size.x < -W * 0.5f)
        transform().setLocalPosition({size.x - W * 0.5f, p.y, kFrameZ});
    else if (p.x + size.x > W * 0.5f)
        transform().setLocalPosition({W * 0.5f - size.x, p.y, kFrameZ});
    // Read again because the step above may have moved the frame; the old x would otherwise be
    // written back.
    p = transform().localPosition();
    if (p.y - size.y < -H * 0.5f)
        transform().setLocalPosition({p.x, size.y - H * 0.5f, kFrameZ});
    else if (p.y + size.y > H * 0.5f)
        transform().setLocalPosition({p.x, H * 0.5f - size.y, kFrameZ});
}

void CropPolygon::restoreKeptFrame() {
    if (frameRestored_ || !render || !sharedManager || !sharedManager->manager) return;
    const float W = render->bounds().size.x, H = render->bounds().size.y;
    if (W <= 0 || H <= 0) return;
    // Set only once the photo has a size, so earlier frames try again, but before the checks
    // below, so the restore is decided once and later drags are not undone.
    frameRestored_ = true;
    const Manager& m = *sharedManager->manager;
    const Ref<Picture> photo = m.getCameraCaptureTexture();
    // The version tells whether this is still the photo the cut was taken from; for another photo
    // the frame stays where it is.
    if (!m.cut.kept || !photo || photo->version() != m.cut.captureVersion) return;
    // Shares back to world units: with W = 10, sx = 0.4 and ox = 0.1 the half width is 2 and the
    // centre 1 + 2 - 5 = -2, so the left edge lies at -4, one tenth in from -5.
    size = {m.cut.sx * W * 0.5f, m.cut.sy * H * 0.5f};
    transform().setLocalPosition({m.cut.ox * W + size.x - W * 0.5f, m.cut.oy * H + size.y - H * 0.5f, kFrameZ});
}

void CropPolygon::onFrame() {
    if (!collide || !isInit || !render) return;
    restoreKeptFrame();
    clampToPhoto();

    const Vec3 c = transform().position();
    vertex[0] = {c.x - size.x, c.y + size.y, kFrameZ};
    vertex[1] = {c.x + size.x, c.y + size.y, kFrameZ};
    vertex[2] = {c.x + size.x, c.y - size.y, kFrameZ};
    vertex[3] = {c.x - size.x, c.y - size.y, kFrameZ};
    vertex[4] = vertex[0];
    if (line) line->setPositions({vertex.begin(), vertex.end()});

    collide->offset = {0, 0};
    collide->size = {2 * size.x, 2 * size.y};

    if (scaleCircle) scaleCircle->transform().setPosition({c.x + size.x, c.y - size.y, kHandleZ});
}

Ref<Picture> CropPolygon::cut(const Picture& photo, float sx, float sy, float ox, float oy) {
    const int pw = photo.width(), ph = photo.height();
    const int width = static_cast<int>(sx * static_cast<float>(pw));
    const int height = static_cast<int>(sy * static_cast<float>(ph));
    Ref<Picture> out = Picture::create(width, height, PixelFormat::RGBA8, false);
    out->linear = true;
    out->filter = FilterMode::Trilinear;
    out->wrap = WrapMode::Clamp;
    // A frame or photo without pixels returns here, before anything is copied.
    if (width <= 0 || height <= 0 || pw <= 0 || ph <= 0) return out;

    const int x0 = static_cast<int>(ox * static_cast<float>(pw));
    const int y0 = static_cast<int>(oy * static_cast<float>(ph));
    copyPixelRect(photo, x0, y0, *out);
    out->apply();
    return out;
}

void CropPolygon::cropAndMoveImageToMaskedPlace() {
    if (!render || !render->sprite || !render->sprite->picture()) return;
    const Bounds b = render->bounds();
    const float W = b.size.x, H = b.size.y;
    if (W <= 0 || H <= 0) return;
    const Picture& photo = *render->sprite->picture();
    const Vec3 r = render->transform().position();
    const Vec3 c = transform().position();

    // Size holds halves, hence the 2. With W = 10, size.x = 2, the photo at 0 and the frame at -2,
    // sx is 0.4 and ox is |-4 + 5| / 10 = 0.1. The fabs below keep a rounding error at the photo's
    // edge from giving a negative share.
    const float sx = 2 * size.x / W, sy = 2 * size.y / H;
    const float ox = std::fabs((c.x - size.x) - (r.x - W * 0.5f)) / W;
    const float oy = std::fabs((c.y - size.y) - (r.y - H * 0.5f)) / H;
    // The same pixels as the last cut of this photo: the cut-out made then, and the work on it, stay.
    auto pixelsOf = [&](float a, float b, float c, float d) {
        // Takes the shares as width, height, x, y and returns x, y, width, height. Comparing whole
        // pixels lets float differences too small to change the cut pass as equal.
        const float pw = static_cast<float>(photo.width()), ph = static_cast<float>(photo.height());
        return PixelRect{static_cast<int>(c * pw), static_cast<int>(d * ph), static_cast<int>(a * pw),
                         static_cast<int>(b * ph)};
    };
    Manager* m = sharedManager ? sharedManager->manager.get() : nullptr;
    if (m && m->cut.kept && m->getBasePixels() && photo.version() == m->cut.captureVersion &&
        pixelsOf(sx, sy, ox, oy) == pixelsOf(m->cut.sx, m->cut.sy, m->cut.ox, m->cut.oy)) {
        // The event still fires, so whatever follows a confirmed cut happens here too.
        cropCompleteEvent.invoke();
        return;
    }
    Ref<Picture> picture = cut(photo, sx, sy, ox, oy);
    picture->compress(true);
    if (sharedManager) sharedManager->setBasePixels(picture);
    if (m) {
        // The photo's version ties the shares to it; the test above and restoreKeptFrame both
        // compare it.
        m->cut = {true, sx, sy, ox, oy, photo.version()};
        // A mask painted over another cut does not fit this one.
        m->clearShadowMaskPixels();
    }
    cropCompleteEvent.invoke();
}

// Repeats the share formulas and truncation of cropAndMoveImageToMaskedPlace and cut. Change them
// together: AutoCutout compares this rectangle's size with the stored cut and falls back to the
// cut alone when they differ.
std::optional<PixelRect> CropPolygon::cutRect() const {
    if (!render || !render->sprite || !render->sprite->picture()) return std::nullopt;
    const Bounds b = render->bounds();
    const float W = b.size.x, H = b.size.y;
    if (W <= 0 || H <= 0) return std::nullopt;
    const Picture& photo = *render->sprite->picture();
    const Vec3 r = render->transform().position();
    const Vec3 c = transform().position();
    const float sx = 2 * size.x / W, sy = 2 * size.y / H;
    const float ox = std::fabs((c.x - size.x) - (r.x - W * 0.5f)) / W;
    const float oy = std::fabs((c.y - size.y) - (r.y - H * 0.5f)) / H;
    const float pw = static_cast<float>(photo.width()), ph = static_cast<float>(photo.height());
    // On a photo 1000 pixels wide, ox = 0.1 and sx = 0.4 give x = 100 and a width of 400.
    return PixelRect{static_cast<int>(ox * pw), static_cast<int>(oy * ph), static_cast<int>(sx * pw),
                     static_cast<int>(sy * ph)};
}

}  // namespace gz
