/*
 * Creates two child renderers sharing one ramp sprite at start, then compares the entries'
 * horizontal extent with the menu's box in the frame step. A side whose entries pass the box by
 * more than kSlack shows its fade; otherwise that fade's alpha is 0. Both fades are also resized
 * and repositioned there, so they follow changes of the box or of `width`.
 */
#include "toolkit/VelMenuScrollFade.h"

#include <algorithm>

#include "platform/input/BoxCollider.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Picture.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/VelMenuBase.h"
#include "toolkit/VelMenuItem.h"

namespace gz {
namespace {

constexpr int kRampPixels = 64;
// Taken as the ramp sprite's density when it is stretched: 64 pixels make it 0.64 units wide
// unscaled.
constexpr float kPixelsPerUnit = 100;
// Entries standing this little past an edge are only rounding.
constexpr float kSlack = 0.02f;

// Opaque at x = 0, clear at the far end; mirrored for the left edge.
Ref<Sprite> rampSprite() {
    Ref<Picture> p = Picture::create(kRampPixels, 1, PixelFormat::RGBA8, false);
    for (int x = 0; x < kRampPixels; ++x) {
        const float t = static_cast<float>(x) / static_cast<float>(kRampPixels - 1);
        // Alpha falls with the square of the remaining distance: 255 at x = 0, 62 at x = 32 and 0
        // at x = 63. Adding 0.5 rounds to the nearest step.
        p->setPixel32(x, 0, {255, 255, 255, static_cast<uint8_t>(255 * (1 - t) * (1 - t) + 0.5f)});
    }
    p->apply();
    return Sprite::whole(p);
}

}  // namespace

void VelMenuScrollFade::describe(TypeInfo<VelMenuScrollFade>& t) {
    t.field("color", &VelMenuScrollFade::color).field("width", &VelMenuScrollFade::width);
}

void VelMenuScrollFade::onStart() {
    Ref<Sprite> ramp = rampSprite();
    auto make = [&](const char* name, bool mirrored) {
        Node* n = node()->createChild(name);
        auto* r = n->add<SpriteRenderer>();
        r->setSprite(ramp);
        // Alpha 0 keeps the fade hidden until onFrame() has measured the row. Red, green and blue
        // are taken here once; later frames update just the alpha.
        r->setColor({color.r, color.g, color.b, 0});
        r->setFlipX(mirrored);
        r->sortingOrder = 1;  // over the entries
        return Ref<SpriteRenderer>(r);
    };
    left_ = make("FadeLeft", false);
    right_ = make("FadeRight", true);
}

void VelMenuScrollFade::onFrame() {
    auto* menu = node()->get<VelMenuBase>();
    auto* box = node()->get<BoxCollider>();
    if (!menu || !box || !left_ || !right_) return;
    const Bounds area = box->bounds();
    // Starting from the box's centre means a menu without visible entries passes neither edge.
    float lo = area.center.x, hi = area.center.x;
    if (auto items = menu->getItems()) {
        for (VelMenuItem* item : *items) {
            SpriteRenderer* r = item->getSpriteRenderer();
            if (!r || !r->sprite) continue;
            const Bounds b = r->bounds();
            lo = std::min(lo, b.min().x);
            hi = std::max(hi, b.max().x);
        }
    }
    const Vec3 s = transform().lossyScale();
    // The fades are children, so world sizes and offsets are divided by the node's scale; a zero
    // scale counts as 1 to avoid dividing by zero.
    const float sx = s.x != 0 ? s.x : 1, sy = s.y != 0 ? s.y : 1;
    // Each fade stands inside the box at its edge, as tall as the box, in front of the entries.
    auto place = [&](SpriteRenderer& r, bool shown, float edgeX, float inward) {
        r.setAlpha(shown ? color.a : 0);
        const float rampWidth = static_cast<float>(kRampPixels) / kPixelsPerUnit;
        Transform& t = r.node()->transform;
        // A width of 0.6 needs a factor of 0.6 / 0.64 = 0.9375. The ramp is one pixel (0.01 units)
        // tall, so a box 2 units high needs 200.
        t.setLocalScale({width / rampWidth / sx, area.size.y * kPixelsPerUnit / sy, 1});
        const Vec3 here = transform().position();
        // The centre lies half a width inside the edge: a left edge at -5 with width 0.6 gives
        // -4.7 in world space.
        t.setLocalPosition({(edgeX + inward * width * 0.5f - here.x) / sx, (area.center.y - here.y) / sy, -0.05f});
    };
    place(*left_, lo < area.min().x - kSlack, area.min().x, 1);
    place(*right_, hi > area.max().x + kSlack, area.max().x, -1);
}

}  // namespace gz
