/*
 * Paints a half see-through red mask over a photo and cuts the photo by it: the stronger the mask,
 * the less of the photo is left. onStart builds one node for the photo and one for the mask, and
 * routes the mask node's press events here. pressHandler asks strokeMayPaint, moves the brush
 * cursor and passes mask pixels to strokeTo, which calls brush for each dab; onFrame closes the
 * stroke. merge joins photo and mask into the picture for the store or the sticker writer.
 */
#include "cutout/ShadowCrop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "cutout/PictureRegion.h"
#include "framing/ScaleImageToWorkspace.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "toolkit/VelDelegateTouch.h"

namespace gz {

namespace {

// Photo and mask both go through here with the same height limit, so the mask is laid out by the
// same rule as the photo it covers.
Node* makePictureNode(Node& parent, const char* name, const Ref<Picture>& picture, float z) {
    Node* n = parent.createChild(name);
    n->transform.setLocalPosition({0, 0, z});
    n->add<SpriteRenderer>()->setSprite(Sprite::whole(picture));
    auto* fit = n->add<ScaleImageToWorkspace>();
    fit->update = false;
    fit->heightPercentLimit = ShadowCrop::kHeightPercentLimit;
    fit->resize();
    return n;
}

}  // namespace

void ShadowCrop::describe(TypeInfo<ShadowCrop>& t) {
    t.field("sharedManager", &ShadowCrop::sharedManager)
        .field("catchImageFromScreenAndShare", &ShadowCrop::catchImageFromScreenAndShare)
        .field("source", &ShadowCrop::source)
        .field("diameter", &ShadowCrop::diameter)
        .field("rubber", &ShadowCrop::rubber)
        .field("nothing", &ShadowCrop::nothing)
        .field("brushSprite", &ShadowCrop::brushSprite)
        .method("setIsRubber", &ShadowCrop::setIsRubber)
        .method("setIsNothing", &ShadowCrop::setIsNothing)
        .method("ChangeValueSize", &ShadowCrop::ChangeValueSize)
        .method("setUsgImageTexture", &ShadowCrop::setUsgImageTexture)
        .method("writeStickerToGallery", &ShadowCrop::writeStickerToGallery);
}

Vec2 ShadowCrop::maskSize(int photoWidth, int photoHeight) {
    const float w = static_cast<float>(photoWidth), h = static_cast<float>(photoHeight);
    // Up to kMaskArea pixels the factor is 1 and the mask has the photo's size; it is never
    // larger. Above that, both sides are divided by the whole area ratio: at a ratio of 2, a photo
    // of 1001 x 600 gets a mask of 500 x 300.
    const float m = std::max(w * h / kMaskArea, 1.0f);
    return {std::trunc(w / m), std::trunc(h / m)};
}

void ShadowCrop::onStart() {
    // A cut in the store takes the place of the source set on the component.
    if (sharedManager && sharedManager->getBasePixels()) source = sharedManager->getBasePixels();
    if (!source) {
        Log::line("ShadowCrop: no photo to mask");
        return;
    }
    mainImage = makePictureNode(*node(), "MainImage", source, -0.01f);

    // A stored mask is the one painted over this very cut on an earlier visit. One of another size
    // was painted over another photo (the store keeps masks across projects) and would lay old
    // strokes over this one, so that photo starts with a fresh mask.
    const Vec2 ms = maskSize(source->width(), source->height());
    Ref<Picture> stored = sharedManager ? sharedManager->getShadowMaskPixels() : Ref<Picture>();
    if (stored && stored->width() == static_cast<int>(ms.x) && stored->height() == static_cast<int>(ms.y)) {
        transparent = stored;
    } else {
        transparent = Picture::create(static_cast<int>(ms.x), static_cast<int>(ms.y), PixelFormat::RGBA8, false);
        // kFreshMask is also the lowest alpha the rubber leaves in brush, so a fully rubbed pixel
        // matches an untouched one.
        const std::vector<Color32> fresh(static_cast<size_t>(ms.x * ms.y), Color32::from({1, 0, 0, kFreshMask}));
        transparent->setPixels32(fresh);
        transparent->apply();
        // Into the slot at once: strokes land in the store as they are painted.
        if (sharedManager) sharedManager->setShadowMaskPixels(transparent);
    }
    transparent->wrap = WrapMode::Clamp;
    transparent->filter = FilterMode::Trilinear;

    Node* shadow = makePictureNode(*node(), "Shadow", transparent, -0.02f);
    transparentImage = shadow;
    box = shadow->add<BoxCollider>();
    auto* relay = shadow->add<VelDelegateTouch>();
    Ref<ShadowCrop> self(this);
    // pressBegan has to run before pressHandler: its flag is how strokeMayPaint tells a new press
    // from a drag.
    relay->onMouseDownDelegate += [self] {
        if (self) self->pressBegan(), self->pressHandler();
    };
    relay->onMouseDragDelegate += [self] {
        if (self) self->pressHandler();
    };
    relay->onMouseUpDelegate += [self] {
        if (self) self->releaseHandler();
    };
}

// Takes its size from the collider but its centre from this component's own node. Before the
// collider exists a default Rect is returned, and callers check width and height before they
// divide by them.
Rect ShadowCrop::pressArea() const {
    if (!box) return {};
    const Bounds b = box->bounds();
    const Vec3 n = transform().position();
    return {n.x - b.size.x * 0.5f, n.y - b.size.y * 0.5f, b.size.x, b.size.y};
}

bool ShadowCrop::pointerWorld(Vec2& out) const {
    Viewpoint* view = engine().mainView();
    if (!view) return false;
    out = view->screenToWorld(engine().input().pointer).xy();
    return true;
}

void ShadowCrop::pressBegan() {
    strokeBegins = true;
}

bool ShadowCrop::strokeMayPaint() {
    const Engine& e = engine();
    // The flag is used up by the first call after a press; later calls ask the guard about a
    // running stroke. When pressHandler returns early for want of a view or a cursor, the flag
    // stays set and the next call still counts as the beginning.
    if (strokeBegins) {
        strokeBegins = false;
        return strokeGuard.begin(e.input().touches, e.frameCount());
    }
    switch (strokeGuard.during(e.input().touches, e.frameCount())) {
        case cutout::StrokeGuard::Verdict::Paint: return true;
        case cutout::StrokeGuard::Verdict::Skip: return false;
        case cutout::StrokeGuard::Verdict::TakeBack: break;
    }
    // The press painted nothing in the end: what it changed goes back, and no step is kept.
    stroke_.revert();
    return false;
}

void ShadowCrop::pressHandler() {
    Vec2 p;
    if (!pointerWorld(p) || !brushSprite) return;
    if (!strokeMayPaint()) {
        // The cursor stays where the pinch found it; the finger left over moves it from there on.
        firstTouch = true;
        return;
    }
    // Starting from the current point makes the first delta zero, so the cursor does not jump to a
    // finger that lands elsewhere. Forgetting the last dab keeps the new stroke from being joined
    // to the old one.
    if (firstTouch) {
        previousMousePos = p;
        firstTouch = false;
        lastDab_.reset();
    }
    mouseDelta = p - previousMousePos;
    previousMousePos = p;

    const Rect area = pressArea();
    const float left = area.x, bottom = area.y, W = area.width, H = area.height;
    const Vec3 b = brushSprite->transform.localPosition();
    // A mouse pointer covers nothing: the cursor goes right under it (then kept inside the box).
    if (engine().input().touches.empty()) mouseDelta = p - Vec2{b.x, b.y};
    // The step is shortened, not refused, so the cursor stops right at the edge. With left = -2,
    // the cursor at -1.5 and a step of -1, the step becomes -0.5 and the cursor lands on -2.
    if (b.x + mouseDelta.x < left) mouseDelta.x = left - b.x;
    if (b.y + mouseDelta.y < bottom) mouseDelta.y = bottom - b.y;
    if (mouseDelta.x + b.x > left + W) mouseDelta.x = left + W - b.x;
    if (mouseDelta.y + b.y > bottom + H) mouseDelta.y = bottom + H - b.y;
    brushSprite->transform.setLocalPosition({b.x + mouseDelta.x, b.y + mouseDelta.y, b.z});

    // With nothing set the cursor still follows the pointer, but the mask is left alone.
    if (nothing || W <= 0 || H <= 0 || !transparent) return;
    const Vec3 c = brushSprite->transform.localPosition();
    // The dab goes where the cursor is, not where the pointer is: under touch the two can be
    // apart.
    const float u = (c.x - left) / W, v = (c.y - bottom) / H;
    if (!engine().input().pointerHeld) return;
    strokeTo({u * static_cast<float>(transparent->width()), v * static_cast<float>(transparent->height())});
}

void ShadowCrop::strokeTo(const Vec2& at) {
    // The minimum of 2 matches the one brush applies to diameter. With a diameter of 40 the
    // spacing is 10, so a move of 25 pixels is split into 3 dabs.
    if (lastDab_)
        cutout::dabsAlong(*lastDab_, at, cutout::dabSpacing(std::max(diameter, 2)), [&](int x, int y) { brush(x, y); });
    else
        brush(static_cast<int>(at.x), static_cast<int>(at.y));
    lastDab_ = at;
}

// Paints at the pointer itself and leaves the brush cursor where it is. It shares strokeTo with
// pressHandler, and with it the last dab.
void ShadowCrop::directDragHandler() {
    Vec2 p;
    if (!pointerWorld(p) || !transparent) return;
    const Rect area = pressArea();
    if (area.width <= 0 || area.height <= 0) return;
    const float u = (p.x - area.x) / area.width, v = (p.y - area.y) / area.height;
    if (!engine().input().pointerHeld) return;
    strokeTo({u * static_cast<float>(transparent->width()), v * static_cast<float>(transparent->height())});
}

void ShadowCrop::brush(int centreX, int centreY) {
    // The loop below writes raw bytes, four to a pixel, so any other format has to be turned away
    // here.
    if (!transparent || transparent->format() != PixelFormat::RGBA8) return;
    if (diameter <= 1) diameter = 2;
    const int r = diameter / 2;
    const int mw = transparent->width(), mh = transparent->height();
    const long long count = static_cast<long long>(mw) * mh;
    const Vec2 centre{static_cast<float>(centreX), static_cast<float>(centreY)};
    const PixelRect box = cutout::dabRect(centreX, centreY, r, mw, mh);
    // All four bytes are recorded, not just alpha as in the eraser, because a dab also writes the
    // colour. This has to happen before the raw bytes are changed.
    if (!stroke_.active()) stroke_.begin(transparent, 0, 4);
    stroke_.touch(box);
    uint8_t* raw = transparent->rawMutable().data();

    for (int i = centreY - r; i < centreY + r; ++i) {
        for (int x = centreX - r; x < centreX + r; ++x) {
            if (i < 0 || x < 0 || x >= mw || i >= mh) continue;
            if ((i - centreY) * (i - centreY) + (x - centreX) * (x - centreX) > r * r) continue;
            const long long index = x + static_cast<long long>(i) * mw;
            if (index < 0 || index >= count) continue;
            const float l = distance(centre, {static_cast<float>(x), static_cast<float>(i)}) / static_cast<float>(r);
            // Full strength out to 0.8 of the radius, then a straight fall to 0 at the rim: at l =
            // 0.9, f is 0.5. The circle test above keeps l from exceeding 1.
            const float f = l < 0.8f ? 1.0f : (1.0f - l) / 0.19999999f;
            uint8_t* px = raw + index * 4;
            const float alpha = fromByte(px[3]);
            float target;
            if (rubber) {
                // The rubber only lowers alpha: down to kFreshMask in the middle, less and less
                // towards the rim.
                target = std::max(1.0f - f, kFreshMask);
                if (!(alpha > target)) continue;
            } else {
                // Painting only raises alpha, to 0.5 at most, so crossing dabs do not build up. At
                // l = 0.9 the target is 0, and further out it is negative, which no stored alpha
                // is below, so the outermost ring is left unchanged.
                target = f - 0.5f;
                if (!(alpha < target)) continue;
            }
            px[0] = 255, px[1] = 0, px[2] = 0, px[3] = toByte(target);
        }
    }
    // Only the clipped square of the dab was written, so only that part is passed on.
    transparent->apply(box);
}

void ShadowCrop::onFrame() {
    if (stroke_.active() && !engine().input().pointerHeld) endStroke();
}

void ShadowCrop::endStroke() {
    // Yields nothing when no stroke was recorded. With no manager the step is dropped and the
    // paint stays.
    std::unique_ptr<UndoCommand> step = stroke_.end();
    if (!step) return;
    if (sharedManager && sharedManager->manager) sharedManager->manager->recordStep(std::move(step));
}

void ShadowCrop::ChangeValueSize(float value) {
    if (!transparent) return;
    const float s = static_cast<float>(std::min(transparent->width(), transparent->height()));
    // The size follows the mask's shorter side, and the added 0.05 keeps the brush from vanishing
    // at slider value 0. With a side of 400, a value of 0.25 gives 0.3 * 400 * 0.5 = 60, for which
    // the cursor's scale is 1.
    diameter = static_cast<int>((value + 0.05f) * s * 0.5f);
    if (!brushSprite) return;
    const float k = static_cast<float>(diameter) / 60.0f;
    const Vec3 scale = brushSprite->transform.localScale();
    brushSprite->transform.setLocalScale({k, k, scale.z});
}

Ref<Picture> ShadowCrop::merge(const Picture& photo, const Picture& mask) {
    const int pw = photo.width(), ph = photo.height();
    const int mw = mask.width(), mh = mask.height();
    Ref<Picture> out = Picture::create(pw, ph, PixelFormat::RGBA8, false);
    // An empty side would mean a division by zero or a cell index of -1 in the tables below.
    if (pw <= 0 || ph <= 0 || mw <= 0 || mh <= 0) return out;

    // The mask cell of every photo column and row, and the merged alpha of every mask value.
    std::vector<int> column(static_cast<size_t>(pw)), row(static_cast<size_t>(ph));
    // Each photo column takes the mask cell it falls in, without blending: with pw = 1000 and mw =
    // 250, column 999 gives cell 249. The upper limit guards against float rounding that would
    // reach mw.
    for (int j = 0; j < pw; ++j)
        column[j] = std::min(
            static_cast<int>(std::floor(static_cast<float>(j) / static_cast<float>(pw) * static_cast<float>(mw))),
            mw - 1);
    for (int i = 0; i < ph; ++i)
        row[i] = std::min(
            static_cast<int>(std::floor(static_cast<float>(i) / static_cast<float>(ph) * static_cast<float>(mh))),
            mh - 1);
    std::array<uint8_t, 256> alphaOf{};
    // Mask alpha counts double: 0 keeps the photo opaque, 0.25 leaves half and 0.5 leaves nothing.
    // That is why the brush's peak of 0.5 is enough to cut a pixel out.
    for (int a = 0; a < 256; ++a) alphaOf[a] = toByte(1.0f - 2.0f * fromByte(static_cast<uint8_t>(a)));

    // The copy loop reads three colour bytes per pixel, which a single-channel photo does not
    // have.
    if (photo.format() == PixelFormat::A8) return out;
    const size_t bpp = static_cast<size_t>(photo.bytesPerPixel());
    const size_t maskBpp = static_cast<size_t>(mask.bytesPerPixel());
    // Where a mask pixel keeps its value: the alpha byte, the only byte of a single-channel mask;
    // a mask without alpha counts as opaque.
    const int alphaByte = mask.format() == PixelFormat::RGBA8 ? 3 : mask.format() == PixelFormat::A8 ? 0 : -1;
    const uint8_t* src = photo.raw().data();
    const uint8_t* m = mask.raw().data();
    uint8_t* dst = out->rawMutable().data();
    for (int i = 0; i < ph; ++i) {
        const uint8_t* maskRow = m + static_cast<size_t>(row[i]) * mw * maskBpp;
        const uint8_t* p = src + static_cast<size_t>(i) * pw * bpp;
        uint8_t* o = dst + static_cast<size_t>(i) * pw * 4;
        // Source and target advance by their own pixel sizes, so photos with three or four bytes
        // per pixel both end up as four.
        for (int j = 0; j < pw; ++j, p += bpp, o += 4) {
            const uint8_t a = alphaByte < 0 ? 255 : maskRow[static_cast<size_t>(column[j]) * maskBpp + alphaByte];
            o[0] = p[0], o[1] = p[1], o[2] = p[2], o[3] = alphaOf[a];
        }
    }
    out->apply();
    return out;
}

Ref<Picture> ShadowCrop::mergedPicture() const {
    // An empty result means there was no photo or no mask; both callers stop on it.
    if (!source || !transparent) return {};
    return merge(*source, *transparent);
}

void ShadowCrop::setUsgImageTexture() {
    Ref<Picture> merged = mergedPicture();
    if (!merged) return;
    // merge made a new picture, so compressing it touches neither the photo nor the mask being
    // painted.
    merged->compress(true);
    if (!sharedManager) return;
    sharedManager->setUsgImageTexture(merged);
    // The mask is stored along with the cut, so that onStart can take it up again on a later
    // visit.
    sharedManager->setShadowMaskPixels(transparent);
}

void ShadowCrop::writeStickerToGallery() {
    Ref<Picture> merged = mergedPicture();
    if (!merged) return;
    // Passed on as merged, without the compression used for the store's picture.
    handToStickerExporter(merged);
}

void ShadowCrop::handToStickerExporter(const Ref<Picture>& merged) {
    // Without a writer only this merged picture is lost; the strokes stay in the mask and can be
    // merged again.
    if (!catchImageFromScreenAndShare) {
        Log::line("ShadowCrop: no sticker writer is set; the sticker was not saved");
        return;
    }
    catchImageFromScreenAndShare->writeStickerToDisk(merged);
}

}  // namespace gz
