/*
 * Rubs alpha out of a sprite's picture, or paints it back, through a float copy of the pixels.
 * getDataFromSprite has to fill that copy before a stroke; the press and drag handlers then ask
 * the stroke guard, map the pointer to picture pixels and place dabs, and onFrame closes the
 * stroke. seenVersion_ ties copy and picture together, so catchUp can tell when someone else
 * changed the picture. createItem hands the result to the store as a separate picture.
 */
#include "cutout/ImageCrop.h"

#include "cutout/PictureRegion.h"
#include "platform/core/Resource.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace gz {

void ImageCrop::describe(TypeInfo<ImageCrop>& t) {
    t.field("sharedManager", &ImageCrop::sharedManager)
        .field("diameter", &ImageCrop::diameter)
        .field("opacity", &ImageCrop::opacity)
        .field("cropCompleteEvent", &ImageCrop::cropCompleteEvent)
        .method("getDataFromSprite", &ImageCrop::getDataFromSprite)
        .method("setMouseDown", &ImageCrop::setMouseDown)
        .method("setMouseDrag", &ImageCrop::setMouseDrag)
        .method("ChangeValueOpacity", &ImageCrop::ChangeValueOpacity)
        .method("ChangeValueDiameter", &ImageCrop::ChangeValueDiameter)
        .method("createItem", &ImageCrop::createItem)
        .method("backToImageMasked", &ImageCrop::backToImageMasked);
}

void ImageCrop::getDataFromSprite() {
    _spriteRenderer = node()->get<SpriteRenderer>();
    if (!_spriteRenderer) return;
    _image = _spriteRenderer->sprite;
    // Without a picture the copy is emptied and the size set to 0, so no pixels of an earlier
    // sprite stay behind.
    if (!_image || !_image->picture()) {
        colors.clear();
        _width = _height = 0;
        return;
    }
    const Bounds b = _image->bounds();
    // World size times pixels per unit gives picture pixels, the unit in which dab tests its
    // limits: 4 units at 100 pixels per unit make 400.
    _width = b.size.x * _image->pixelsPerUnit();
    _height = b.size.y * _image->pixelsPerUnit();
    colors = _image->picture()->getPixels();
    seenVersion_ = _image->picture()->version();
}

void ImageCrop::ChangeValueDiameter(float value) {
    // The fraction is cut off, so 2.9 gives 2. A diameter of 1 would give an integer radius of 0,
    // and the loops in dab would not run at all.
    const int d = static_cast<int>(value);
    diameter = d < 2 ? 2 : d;
}

void ImageCrop::setMouseDown() {
    if (!strokeGuard.begin(engine().input().touches, engine().frameCount())) return;
    dabAtPointer(false);
}

void ImageCrop::setMouseDrag() {
    switch (strokeGuard.during(engine().input().touches, engine().frameCount())) {
        case cutout::StrokeGuard::Verdict::Paint: dabAtPointer(true); return;
        case cutout::StrokeGuard::Verdict::Skip: return;
        case cutout::StrokeGuard::Verdict::TakeBack: break;
    }
    // The press painted nothing in the end: what it changed goes back, and no step is kept.
    stroke_.revert();
    // The revert changes the picture, not the float copy, so the copy is read again here to match
    // it.
    if (_image && _image->picture()) catchUp(*_image->picture());
}

void ImageCrop::dabAtPointer(bool continuesStroke) {
    // A new press forgets the last dab before any early return; otherwise a line would be drawn
    // from the end of the previous stroke.
    if (!continuesStroke) lastDab_.reset();
    if (!_spriteRenderer || !_image || !_image->picture()) return;
    const Engine& e = engine();
    Viewpoint* view = e.mainView();
    if (!view || !e.input().pointerHeld) return;
    const Vec2 p = view->screenToWorld(e.input().pointer).xy();
    const Vec3 t = _spriteRenderer->transform().position();
    const Bounds b = _spriteRenderer->bounds();
    const float W = b.size.x, H = b.size.y;
    if (W <= 0 || H <= 0) return;
    // The sprite is taken as centred on its node. With the node at 0, W = 4 and the pointer at 1,
    // u is (1 + 2) / 4 = 0.75, which is pixel 300 of 400. Values outside 0 to 1 pass through, and
    // dab clips them pixel by pixel.
    const float u = (p.x - (t.x - W * 0.5f)) / W;
    const float v = (p.y - (t.y - H * 0.5f)) / H;
    const Picture& picture = *_image->picture();
    const Vec2 at{u * static_cast<float>(picture.width()), v * static_cast<float>(picture.height())};
    if (lastDab_)
        cutout::dabsAlong(*lastDab_, at, cutout::dabSpacing(diameter), [&](int x, int y) { dab(x, y); });
    else
        dab(static_cast<int>(at.x), static_cast<int>(at.y));
    // Kept as a float position, so the truncation to whole pixels does not add up along a drag.
    lastDab_ = at;
}

void ImageCrop::dab(int cx, int cy) {
    if (!_image || !_image->picture()) return;
    Picture& picture = *_image->picture();
    const int tw = picture.width();
    const int r = diameter / 2;
    const float D = static_cast<float>(diameter);
    const bool restore = opacity != 0;
    const long long count = static_cast<long long>(colors.size());
    const Vec2 centre{static_cast<float>(cx), static_cast<float>(cy)};
    // An undo or redo put pixels back behind the working copy's back.
    catchUp(picture);

    for (int y = cy - r; y < cy + r; ++y) {
        for (int x = cx - r; x < cx + r; ++x) {
            if (y < 0 || x < 0 || static_cast<float>(x) >= _width || static_cast<float>(y) >= _height) continue;
            if ((y - cy) * (y - cy) + (x - cx) * (x - cx) > r * r) continue;
            const long long index = x + static_cast<long long>(y) * tw;
            if (index < 0 || index >= count) continue;
            Color& c = colors[static_cast<size_t>(index)];
            if (restore) {
                // Erasing lowers only the alpha and leaves the colour in the copy, so raising the
                // alpha is enough to bring a pixel back.
                c.a = 1;
                continue;
            }
            const float d = distance(centre, {static_cast<float>(x), static_cast<float>(y)});
            // With a diameter of 50 the target is -0.2 at the centre, 0 at a distance of 10 and
            // 0.3 at the rim, 25 pixels out. The test below only ever lowers alpha, so overlapping
            // dabs keep the lower value and do not add up.
            const float target = d / D - 0.2f;
            if (c.a > target) c.a = target;
        }
    }

    // Only the dab's square changed since the last write, so only it goes back to the picture.
    const PixelRect box = cutout::dabRect(cx, cy, r, tw, picture.height());
    // The undo step opens with the first dab, and the square is handed to the recorder before the
    // loop below overwrites its old alpha.
    if (!stroke_.active() && picture.format() == PixelFormat::RGBA8) stroke_.begin(_image->picture(), 3, 1);
    stroke_.touch(box);
    for (int y = box.y; y < box.yMax(); ++y)
        for (int x = box.x; x < box.xMax(); ++x) {
            const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * tw;
            if (i < colors.size()) picture.setPixel32(x, y, Color32::from(colors[i]));
        }
    picture.apply(box);
    // Marks this dab's own write as seen, so the next catchUp does not read it back over the finer
    // float values.
    seenVersion_ = picture.version();
}

void ImageCrop::onFrame() {
    // The release is read from the input state, so a stroke also closes when the pointer goes up
    // away from the node.
    if (stroke_.active() && !engine().input().pointerHeld) endStroke();
}

void ImageCrop::endStroke() {
    std::unique_ptr<UndoCommand> step = stroke_.end();
    // There is no step when nothing was recorded, for example on deactivation without a stroke.
    if (!step) return;
    if (sharedManager && sharedManager->manager) sharedManager->manager->recordStep(std::move(step));
}

void ImageCrop::catchUp(const Picture& picture) {
    if (picture.version() == seenVersion_) return;
    const PixelRect changed = picture.changedSince(seenVersion_);
    const int w = picture.width();
    for (int y = changed.y; y < changed.yMax(); ++y)
        for (int x = changed.x; x < changed.xMax(); ++x) {
            const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * w;
            if (i < colors.size()) colors[i] = picture.getPixel(x, y);
        }
    seenVersion_ = picture.version();
}

void ImageCrop::createItem() {
    if (!_spriteRenderer) _spriteRenderer = node()->get<SpriteRenderer>();
    if (!_spriteRenderer || !_spriteRenderer->sprite || !_spriteRenderer->sprite->picture()) return;
    const Picture& source = *_spriteRenderer->sprite->picture();
    // A picture of its own, so later strokes on the sprite's picture leave the one given to the
    // store as it is.
    Ref<Picture> copy = Picture::create(source.width(), source.height(), PixelFormat::RGBA8, false);
    copy->linear = true;
    copy->filter = FilterMode::Trilinear;
    copy->anisoLevel = 16;
    copy->wrap = WrapMode::Clamp;
    copy->setPixels32(source.getPixels32());
    copy->apply();
    if (sharedManager) sharedManager->setUsgImageTexture(copy);
    Resources::sweep();
    // Comes after the store has been given the picture, so listeners can fetch it there.
    cropCompleteEvent.invoke();
}

void ImageCrop::backToImageMasked() {
    if (_spriteRenderer) _spriteRenderer->setSprite(_image);
}

}  // namespace gz
