/*
 * Draws a frame around a picture item, keeps its two handle buttons at the right-hand corners, and
 * turns, resizes or fades the item. A mouse-down on a handle records the pointer's starting angle
 * or distance and sets a flag; while the flag is set, onFrame applies the change since the
 * previous frame. The outline and the buttons are updated after the gesture, so they follow the
 * new scale in the same frame. Fading needs the pixels that captureBasePixels stores.
 */
#include "workspace/PhotoItem.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"
#include "workspace/HandleAttach.h"

namespace gz {

void PhotoItem::describe(TypeInfo<PhotoItem>& t) {
    t.field("basePixels", &PhotoItem::basePixels)
        .field("rotateButton", &PhotoItem::rotateButton)
        .field("scaleButton", &PhotoItem::scaleButton)
        .method("setOpacity", &PhotoItem::setOpacity)
        .method("captureBasePixels", &PhotoItem::captureBasePixels)
        .method("rotateButtonMouseDown", &PhotoItem::rotateButtonMouseDown)
        .method("rotateButtonMouseUp", &PhotoItem::rotateButtonMouseUp)
        .method("scaleButtonMouseDown", &PhotoItem::scaleButtonMouseDown)
        .method("scaleButtonMouseUp", &PhotoItem::scaleButtonMouseUp);
}

void PhotoItem::onStart() {
    spriteRenderer = node()->get<SpriteRenderer>();
    LineRenderer* l = node()->add<LineRenderer>();
    l->setWidths(0.05f, 0.05f);
    l->setColors(Color::white(), Color::white());
    l->setUseWorldSpace(false);
    l->material().setShader(Material::kPlainShader);
    // onFrame rewrites only x and y of these points, so the depth set here lasts.
    positions.fill({0, 0, -0.3f});
    l->setPositions({positions.begin(), positions.end()});
    line = l;
    if (BoxCollider* old = node()->get<BoxCollider>()) old->destroy();
    boxCollider = node()->add<BoxCollider>();
    placeButtons();
}

void PhotoItem::captureBasePixels() {
    if (!spriteRenderer) spriteRenderer = node()->get<SpriteRenderer>();
    if (!spriteRenderer || !spriteRenderer->sprite || !spriteRenderer->sprite->picture()) return;
    const Ref<Sprite>& shown = spriteRenderer->sprite;
    const Picture& source = *shown->picture();
    // The picture is read as it is now, so a capture made after a fade takes the faded alpha as
    // the new full opacity.
    basePixels = source.getPixels();
    // Fading writes into the picture; a picture loaded from the assets may be shown elsewhere too,
    // so the item fades its own copy.
    Ref<Picture> own = Picture::create(source.width(), source.height());
    own->setPixels(basePixels);
    own->apply();
    // Rect, pivot and pixels per unit are carried over, so the copy shows at the same size and
    // place.
    spriteRenderer->setSprite(Sprite::create(own, shown->rect(), shown->pivot(), shown->pixelsPerUnit()));
}

void PhotoItem::setOpacity(float o) {
    if (!spriteRenderer || !spriteRenderer->sprite) return;
    const Ref<Picture>& picture = spriteRenderer->sprite->picture();
    if (!picture) return;
    std::vector<Color> pixels = picture->getPixels();
    // Without a full copy of the picture there is no alpha to scale from.
    if (basePixels.size() != pixels.size()) {
        Log::line("PhotoItem: basePixels do not match the picture, opacity left as it is");
        return;
    }
    // Scales from the stored alpha, not the current one, so repeated calls don't compound: a base
    // of 0.8 gives 0.4 at o = 0.5 and 0.8 again at o = 1.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i].a = basePixels[i].a * o;
    picture->setPixels(pixels);
    picture->apply();
}

std::optional<Vec2> PhotoItem::pointerWorld() const {
    Viewpoint* view = engine().mainView();
    if (!view) return std::nullopt;
    return view->screenToWorld(engine().input().pointer).xy();
}

void PhotoItem::rotateButtonMouseDown() {
    const auto q = pointerWorld();
    if (!q) return;
    rotate = true;
    // Starting from the grab angle keeps the item from jumping on the first step.
    oldRotate = degreeBetweenPoints(centre(), *q);
}

void PhotoItem::scaleButtonMouseDown() {
    const auto q = pointerWorld();
    if (!q) return;
    scale = true;
    curDist = oldDist = distance(centre(), *q);
}

void PhotoItem::rotateStep(const Vec2& q) {
    const float a = degreeBetweenPoints(centre(), q);
    // Adds only the change since the last step: a pointer going from 30 to 50 degrees adds 20.
    totalRot += a - oldRotate;
    oldRotate = a;
    transform().setAngleZ(totalRot);
}

void PhotoItem::scaleStep(const Vec2& q) {
    curDist = distance(centre(), q);
    const float delta = oldDist - curDist;
    const Vec3 s = transform().localScale();
    // Dividing by the current scale makes large items change more slowly. Pulling from distance 3
    // to 4 gives delta -1, so scale 2 becomes 2.5, while scale 1 becomes 2.
    const float nx = s.x - delta / s.x;
    const float ny = s.y - delta / s.y;
    // Both axes must stay at or above the minimum, otherwise neither changes.
    if (nx >= kMinScale && ny >= kMinScale) transform().setLocalScale({nx, ny, 1});
    // Updated even when the step was refused, so the next one measures from the pointer's latest
    // place.
    oldDist = curDist;
}

void PhotoItem::onFrame() {
    if (rotate || scale) {
        if (const auto q = pointerWorld()) {
            if (rotate) rotateStep(*q);
            if (scale) scaleStep(*q);
        }
    }
    if (!spriteRenderer || !spriteRenderer->sprite) return;
    const Vec3 size = spriteRenderer->sprite->bounds().size;
    const float w = size.x / 2, h = size.y / 2;
    // The first corner is repeated to close the outline.
    const Vec2 corners[5] = {{-w, h}, {w, h}, {w, -h}, {-w, -h}, {-w, h}};
    for (int i = 0; i < 5; ++i) positions[i] = {corners[i].x, corners[i].y, positions[i].z};
    if (line) line->setPositions({positions.begin(), positions.end()});
    if (!boxCollider) return;
    placeButtons();
    for (const Ref<Node>& button : {rotateButton, scaleButton})
        if (button) reattachAtUnitScale(button.get(), node());
}

void PhotoItem::placeButtons() {
    if (!boxCollider) return;
    const Vec2 c2 = boxCollider->size;
    // The buttons keep their scale-1 size on screen, so in the item's own frame their half sizes
    // shrink by the item's scale; sizes measured in that frame keep them just outside the corners
    // at every scale.
    const Vec3 k = transform().lossyScale();
    auto sizeOf = [&k](const Ref<Node>& n) {
        const BoxCollider* b = n ? n->get<BoxCollider>() : nullptr;
        // A zero scale can't be divided by, so the button's plain size is used then.
        if (!b || k.x == 0 || k.y == 0) return b ? b->size : Vec2{};
        // The absolute value keeps sizes positive on a mirrored item. With a 4 by 2 collider, a 1
        // by 1 button and scale 2, the button measures 0.5 here and the rotate button lands at
        // (2.25, 1.25).
        return Vec2{b->size.x / std::abs(k.x), b->size.y / std::abs(k.y)};
    };
    if (rotateButton) {
        const Vec2 r = sizeOf(rotateButton);
        rotateButton->transform.setLocalPosition({r.x / 2 + c2.x / 2, r.y / 2 + c2.y / 2, 0});
    }
    if (scaleButton) {
        const Vec2 s = sizeOf(scaleButton);
        scaleButton->transform.setLocalPosition({s.x / 2 + c2.x / 2, -c2.y / 2 - s.y / 2, 0});
    }
}

}  // namespace gz
